#include "human_size.h"

#include <array>
#include <string_view>

namespace pelk::cli {

std::string HumanSize(std::uint64_t bytes)
{
    static constexpr std::array<std::string_view, 7> kUnits{"B", "kB", "MB", "GB", "TB", "PB", "EB"};
    std::size_t unit = 0;
    std::uint64_t scale = 1;
    while (unit + 1 < kUnits.size() && bytes / scale >= 1000) {
        scale *= 1000;
        ++unit;
    }
    const auto unitName = std::string(" ") + std::string(kUnits[unit]);
    if (unit == 0)
        return std::to_string(bytes) + unitName;
    // Tenths of the unit, rounded up; 9.95 and more rounds to a whole 10 and is written without a decimal.
    const std::uint64_t tenthScale = scale / 10;
    const std::uint64_t tenths = bytes / tenthScale + (bytes % tenthScale != 0 ? 1 : 0);
    if (tenths < 100)
        return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + unitName;
    const std::uint64_t whole = bytes / scale + (bytes % scale != 0 ? 1 : 0);
    if (whole >= 1000 && unit + 1 < kUnits.size()) // 999.5 GB and more is 1.0 TB
        return "1.0 " + std::string(kUnits[unit + 1]);
    return std::to_string(whole) + unitName;
}

} // namespace pelk::cli
