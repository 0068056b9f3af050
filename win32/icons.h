#pragma once

// The application icon, drawn from the same pictures as the Linux window's (res/icons/*.xpm).

#include "win32/windows_api.h"

namespace pelk::win32 {

// Icon 128 at 32x32 (large) or 16x16 (small) pixels; made once, kept for the program's life.
HICON ApplicationIcon(bool large);

} // namespace pelk::win32
