#include <gtest/gtest.h>

#include "cli/human_size.h"

namespace pelk::cli {
namespace {

// Rounded up as df does, so that a figure never promises more room than there is.
TEST(HumanSizeTest, RoundsUpInPowersOfAThousand)
{
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0 B"},
        {999, "999 B"},
        {1000, "1.0 kB"},
        {1001, "1.1 kB"},
        {1234567, "1.3 MB"},
        {9900000, "9.9 MB"},
        {9900001, "10 MB"},
        {10000000, "10 MB"},
        {248692576256, "249 GB"},
        {999000000000, "999 GB"},
        {999000000001, "1.0 TB"},
        {18446744073709551615u, "19 EB"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(HumanSize(bytes), text) << bytes;
}

} // namespace
} // namespace pelk::cli
