// Making out the set a command line names: by its info file, or by its first piece as other tools name
// their volumes.

#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "engine/set_discovery.h"
#include "support/labelled_cases.h"
#include "support/temp_dir.h"

namespace pelk {
namespace {

using test::PrintTo;
using test::WriteFile;

void Pieces(const std::string& base, std::initializer_list<int> numbers)
{
    for (const int n : numbers) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".%03d", n);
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
        DiscoveryCase{"first_piece_missing", [] { Pieces("m", {2}); }, "m.001", MessageId::IDS_NOFILE, "", "", "", "",
                      0},
        DiscoveryCase{"neither", [] {}, "notes.txt", MessageId::IDS_NOTINFOFILE, "", "", "", "", 0}),
    test::CaseLabel());

} // namespace
} // namespace pelk
