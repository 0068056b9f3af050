// Making out the set a command line names: by its info file, or by its first piece as other tools name
// their volumes.

#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "engine/set/set_discovery.h"
#include "support/labelled_cases.h"
#include "support/temp_dir.h"

namespace pelk {
namespace {

using test::PrintTo;
using test::WriteFile;

void Pieces(const std::string& base, std::initializer_list<int> numbers, int digits = 3)
{
    for (const int n : numbers) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".%0*d", digits, n);
        WriteFile(base + suffix, "x");
    }
}

struct DiscoveryCase {
    const char* label;
    std::function<void()> arrange;
    std::string named;
    std::optional<MessageId> problem;
    std::string insert;
    std::string folder, pieceBase, target;
    std::int32_t count;
    SetLayout layout = {1, 3, true};
};

class SetDiscoveryTest : public test::TempDirTest, public ::testing::WithParamInterface<DiscoveryCase> {};

TEST_P(SetDiscoveryTest, MakesOutTheSet)
{
    const DiscoveryCase& c = GetParam();
    std::filesystem::create_directory("sub");
    c.arrange();
    const NamedSet set = MakeOutSet(c.named);
    EXPECT_EQ(set.problem, c.problem);
    EXPECT_EQ(set.problemInsert, c.insert);
    if (!c.problem) {
        EXPECT_EQ(set.folder, c.folder);
        EXPECT_EQ(set.pieceBase, c.pieceBase);
        EXPECT_EQ(set.targetName, c.target);
        EXPECT_EQ(set.pieceCount, c.count);
        if (c.named.ends_with(".PLK") || c.target != c.pieceBase)
            EXPECT_EQ(set.layout, SetLayout{}) << "an info file's set is a division's";
        else
            EXPECT_EQ(set.layout, c.layout);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, SetDiscoveryTest,
    ::testing::Values(
        DiscoveryCase{"info_file", [] { WriteFile("sub/big.PLK", "big.bin\r\n3\r\n"); }, "sub/big.PLK", {}, "", "sub",
                      "big", "big.bin", 3},
        DiscoveryCase{"first_piece_with_its_info_file_beside",
                      [] {
                          WriteFile("sub/big.PLK", "big.bin\r\n2\r\n");
                          Pieces("sub/big", {1, 2});
                      },
                      "sub/big.001", {}, "", "sub", "big", "big.bin", 2},
        DiscoveryCase{"volumes_of_another_tool", [] { Pieces("movie.mkv", {1, 2, 3}); }, "movie.mkv.001", {}, "", ".",
                      "movie.mkv", "movie.mkv", 3},
        DiscoveryCase{"past_three_digits",
                      [] {
                          for (int n = 1; n <= 1001; ++n)
                              Pieces("sub/v", {n});
                      },
                      "sub/v.001", {}, "", "sub", "v", "v", 1001},
        DiscoveryCase{"gap_is_reported", [] { Pieces("movie.mkv", {1, 2, 4}); }, "movie.mkv.001",
                      MessageId::IDS_MISSINGPIECE, "movie.mkv.003", "", "", "", 0},
        DiscoveryCase{"other_spellings_are_no_pieces", [] { Pieces("m", {1}); WriteFile("m.02", "x"); WriteFile("m.0003", "x"); },
                      "m.001", {}, "", ".", "m", "m", 1},
        DiscoveryCase{"named_piece_missing", [] { Pieces("m", {2}); }, "m.001", MessageId::IDS_NOFILE, "", "", "", "",
                      0},
        DiscoveryCase{"numbered_from_zero", [] { Pieces("g.bin", {0, 1, 2, 3}); }, "g.bin.000", {}, "", ".", "g.bin",
                      "g.bin", 4, {0, 3, true}},
        DiscoveryCase{"zero_piece_beside_the_named_one", [] { Pieces("g.bin", {0, 1, 2}); }, "g.bin.001",
                      MessageId::IDS_NOTFIRSTPIECE, "g.bin.000", "", "", "", 0},
        DiscoveryCase{"a_later_piece_named", [] { Pieces("m", {1, 2, 3}); }, "m.002", MessageId::IDS_NOTFIRSTPIECE,
                      "m.001", "", "", "", 0},
        DiscoveryCase{"set_without_its_first_piece", [] { Pieces("m", {2, 3}); }, "m.002", MessageId::IDS_MISSINGPIECE,
                      "m.001", "", "", "", 0},
        DiscoveryCase{"two_digits", [] { Pieces("x", {0, 1, 2}, 2); }, "x.00", {}, "", ".", "x", "x", 3, {0, 2, true}},
        DiscoveryCase{"four_digits_from_one", [] { Pieces("sub/x", {1, 2}, 4); }, "sub/x.0001", {}, "", "sub", "x", "x",
                      2, {1, 4, true}},
        DiscoveryCase{"six_digits", [] { Pieces("x", {0, 1}, 6); }, "x.000000", {}, "", ".", "x", "x", 2, {0, 6, true}},
        DiscoveryCase{"seven_digits_are_no_piece", [] { Pieces("x", {1}, 7); }, "x.0000001", MessageId::IDS_NOTINFOFILE,
                      "", "", "", "", 0},
        DiscoveryCase{"a_two_digit_number_needs_three_digits", [] { Pieces("x", {0, 1}, 2); WriteFile("x.100", "x"); },
                      "x.00", MessageId::IDS_MISSINGPIECE, "x.02", "", "", "", 0},
        DiscoveryCase{"the_info_file_only_for_its_own_first_piece",
                      [] {
                          WriteFile("m.PLK", "other\r\n1\r\n");
                          Pieces("m", {1}, 4);
                      },
                      "m.0001", {}, "", ".", "m", "m", 1, {1, 4, true}},
        DiscoveryCase{"info_file_missing", [] {}, "gone.PLK", MessageId::IDS_NOFILE, "", "", "", "", 0},
        DiscoveryCase{"neither", [] {}, "notes.txt", MessageId::IDS_NOTINFOFILE, "", "", "", "", 0}),
    test::CaseLabel());

} // namespace
} // namespace pelk
