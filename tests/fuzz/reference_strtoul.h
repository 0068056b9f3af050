#pragma once

// strtoul in base 10 where unsigned long has 32 bits, worked out from the C library's own 64-bit strtoull
// rather than from the program's parser.

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

namespace pelk::fuzz {

// The magnitude clamps at 2^32 - 1 whatever the sign; a minus sign negates modulo 2^32.
inline std::uint32_t ReferenceStrtoul32(std::string_view text)
{
    static_assert(std::numeric_limits<unsigned long long>::digits == 64);
    constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();
    const std::string copy(text); // a C string ends at its first NUL, and so does the text strtoul sees
    const char* start = copy.c_str();
    while (std::isspace(static_cast<unsigned char>(*start)))
        ++start;
    const bool negative = *start == '-';
    errno = 0;
    const unsigned long long value = std::strtoull(start, nullptr, 10);
    if (errno == ERANGE)
        return kMax;
    const unsigned long long magnitude = negative ? 0ULL - value : value;
    if (magnitude > kMax)
        return kMax;
    const auto result = static_cast<std::uint32_t>(magnitude);
    return negative ? 0u - result : result;
}

} // namespace pelk::fuzz
