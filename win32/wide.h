#pragma once

// Texts cross between the engine, which names files in UTF-8, and the Win32 calls, which take UTF-16.

#include <string>
#include <string_view>

namespace pelk::win32 {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);
// A path as the program's own paths are on Windows, where pelk-cli takes its arguments so too: UTF-8, its
// backslashes slashes. The engine reads a backslash as part of a name, which no Windows name can hold.
std::string NarrowPath(std::wstring_view utf16);

} // namespace pelk::win32
