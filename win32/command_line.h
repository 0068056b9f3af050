#pragma once

// The file named on the command line.

#include <string>
#include <string_view>

namespace pelk::win32 {

// What follows the program's name on `commandLine` (GetCommandLineW's text) and the blanks after it; the
// name is taken as the run-time takes it, up to the closing quote when quoted, else to the first blank.
std::wstring CommandLineTail(std::wstring_view commandLine);

} // namespace pelk::win32
