#include "human_size.h"

#include <array>
#include <string_view>

namespace pelk::cli {
namespace {

constexpr std::array<std::string_view, 6> kUnits{"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
constexpr unsigned kPerUnit = 1024;

// bytes * 10^decimals / divisor, rounded as asked: a decimal at a time, so that no step leaves 64 bits
// (the divisor is at most 2^60).
std::uint64_t Scaled(std::uint64_t bytes, int decimals, std::uint64_t divisor, Rounding rounding)
{
    std::uint64_t scaled = bytes / divisor;
    std::uint64_t rest = bytes % divisor;
    for (int d = 0; d < decimals; ++d) {
        rest *= 10;
        scaled = scaled * 10 + rest / divisor;
        rest %= divisor;
    }
    return scaled + (rounding == Rounding::Up && rest != 0 ? 1 : 0);
}

std::string WithDecimals(std::uint64_t scaled, int decimals)
{
    std::string digits = std::to_string(scaled);
    if (decimals == 0)
        return digits;
    if (digits.size() <= static_cast<std::size_t>(decimals))
        digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
    return digits.insert(digits.size() - static_cast<std::size_t>(decimals), ".");
}

} // namespace

std::string HumanSize(std::uint64_t bytes, Rounding rounding, bool terse)
{
    if (bytes < kPerUnit)
        return std::to_string(bytes) + (terse ? "" : " B");
    std::uint64_t divisor = kPerUnit;
    std::size_t unit = 0;
    // Rounding up may carry into the next unit: 1048575 bytes up is 1.00 MiB, not 1024 KiB.
    while (unit + 1 < kUnits.size() && Scaled(bytes, 0, divisor, rounding) >= kPerUnit) {
        divisor *= kPerUnit;
        ++unit;
    }
    int decimals = 2;
    std::uint64_t scaled = Scaled(bytes, decimals, divisor, rounding);
    while (decimals > 0 && scaled >= 1000) // 9.995 up is 10.0, with one decimal fewer
        scaled = Scaled(bytes, --decimals, divisor, rounding);
    const std::string number = WithDecimals(scaled, decimals);
    return terse ? number + kUnits[unit].front() : number + " " + std::string(kUnits[unit]);
}

} // namespace pelk::cli
