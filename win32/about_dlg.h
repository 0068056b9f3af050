#pragma once

#include "win32/windows_api.h"

namespace pelk::win32 {

// The About box: the icon, the program's name and version, the copyright line. OK, Enter, Esc and the
// close box end it.
void ShowAboutBox(HWND owner);

} // namespace pelk::win32
