#pragma once

// The details of a check or repair of a set: every line it showed, one per piece and then the verdict, in
// a read-only field of lines the user can select and copy from. OK, Enter, Esc and the close box end it.

#include <string>
#include <vector>

#include "win32/windows_api.h"

namespace pelk::win32 {

void ShowDetails(HWND owner, const std::vector<std::string>& lines);

} // namespace pelk::win32
