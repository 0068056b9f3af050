#include <gtest/gtest.h>

#include "cli/human_size.h"

namespace pelk::cli {
namespace {

struct SizeCase {
    std::uint64_t bytes;
    Rounding rounding;
    bool terse;
    const char* text;
};

// Three significant digits in powers of 1024, the same wherever a figure is shown: the progress line,
// -v's free space, the room a division needs. Free space is cut, so that it never promises more room than
// there is; what is needed is rounded up, carrying into the next unit.
TEST(HumanSizeTest, ThreeDigitsInPowersOf1024)
{
    constexpr Rounding kDown = Rounding::Down;
    constexpr Rounding kUp = Rounding::Up;
    const SizeCase cases[] = {
        {0, kDown, false, "0 B"},
        {1023, kDown, false, "1023 B"},
        {1024, kDown, false, "1.00 KiB"},
        {1440000, kDown, false, "1.37 MiB"},
        {1048575, kDown, false, "1023 KiB"}, // cut, not rounded up to a unit it has not reached
        {6442450944, kDown, false, "6.00 GiB"},
        {6979321856, kDown, false, "6.50 GiB"},
        {123456789012, kDown, true, "114G"},
        {500, kDown, true, "500"},
        {1440000, kDown, true, "1.37M"},
        {10239, kDown, false, "9.99 KiB"},
        {102399, kDown, false, "99.9 KiB"},
        {18446744073709551615u, kDown, false, "15.9 EiB"},
        {1025, kUp, false, "1.01 KiB"},
        {1440000, kUp, false, "1.38 MiB"},
        {10239, kUp, false, "10.0 KiB"},
        {102399, kUp, false, "100 KiB"},
        {1048575, kUp, false, "1.00 MiB"},
        {6442450944, kUp, false, "6.00 GiB"},
        {18446744073709551615u, kUp, false, "16.0 EiB"},
    };
    for (const SizeCase& c : cases)
        EXPECT_EQ(HumanSize(c.bytes, c.rounding, c.terse), c.text) << c.bytes;
}

} // namespace
} // namespace pelk::cli
