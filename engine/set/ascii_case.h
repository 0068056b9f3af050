#pragma once

// Letter case of A to Z only, whatever the locale says about other letters: the case that file systems
// which ignore case all agree on.

#include <algorithm>
#include <string_view>

namespace pelk {

constexpr char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

} // namespace pelk
