#pragma once

// Texts cross between the engine, which names files in UTF-8, and the Win32 calls, which take UTF-16.

#include <string>
#include <string_view>

namespace pelk::win32 {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

} // namespace pelk::win32
