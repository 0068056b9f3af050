// Making out the set a command line names: by its info file, or by its first piece as other tools name
// their volumes.

#include <filesystem>
#include <functional>
#include <limits>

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
    // Only the listed numbers are written, so a test makes a gap by leaving one out: {1, 2, 4}
    // leaves .003 missing.
    for (const int n : numbers) {
        char suffix[16];
        // The star takes its width from digits. Sixteen bytes hold the dot, the terminating null
        // and up to 14 characters between them, more than the longest int needs.
        std::snprintf(suffix, sizeof suffix, ".%0*d", digits, n);
        WriteFile(base + suffix, "x");
    }
}

// The first `count` names `split` gives with letters: xaa, xab, ... in `width` letters, or widening past yz as
// split does when no width is asked for.
void LetterPieces(const std::string& base, int count, const SetLayout& layout)
{
    // Pieces are counted from 1 here even for letters, so n = 1 yields the name ending in a's. The
    // names come from PieceName itself, so these cases can't show a misspelling it shares with
    // discovery; LetterNameTest compares it with literal names for that.
    for (int n = 1; n <= count; ++n)
        WriteFile(PieceName(base, layout, n), "x");
}

// A fixed-width letter layout. Its first field stays 0 although PieceName counts letter pieces
// from 1: Letters(2) with n = 1 gives xaa, and Letters(3, true) gives g.bin.aaa.
constexpr SetLayout Letters(int width, bool dotted = false)
{
    // The fields are positional, so this must follow the member order of SetLayout; the digit
    // cases below fill just the first three.
    return {0, width, true, PieceSuffix::Letters, dotted};
}

// The 2 is the starting width. A leading z is kept for longer names, so two letters end at yz
// after 25 * 26 = 650 pieces and piece 651 is zaaa, where Letters(2) would go on with za.
constexpr SetLayout kWidening{0, 2, true, PieceSuffix::WideningLetters, false};

// One folder's contents, the name given on the command line and the outcome expected. Where a
// problem is expected, the fields from folder on are not compared, so those cases leave them empty
// or 0.
struct DiscoveryCase {
    const char* label;
    // Kept as a function because the cases are built when the tests are registered, before a
    // test's folder has been set up; the files must be written later, inside the test body.
    std::function<void()> arrange;
    std::string named;
    std::optional<MessageId> problem;
    // The file name that goes with the problem, such as the missing piece or the true first one.
    // It is compared in successful cases too, where it has to be empty.
    std::string insert;
    std::string folder, pieceBase, target;
    std::int32_t count;
    // The default describes three digits numbered from 1, as in movie.mkv.001. A case whose set
    // takes its target name from an info file may leave this as it is, since the test then expects
    // SetLayout{}.
    SetLayout layout = {1, 3, true};
};

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second
// ::testing::Test beside the one TempDirTest already has.
class SetDiscoveryTest : public test::TempDirTest, public ::testing::WithParamInterface<DiscoveryCase> {};

TEST_P(SetDiscoveryTest, MakesOutTheSet)
{
    const DiscoveryCase& c = GetParam();
    // Made before arrange runs, because many cases write their files into sub; the others simply
    // have an unused folder beside their pieces.
    std::filesystem::create_directory("sub");
    c.arrange();
    const NamedSet set = MakeOutSet(c.named);
    EXPECT_EQ(set.problem, c.problem);
    EXPECT_EQ(set.problemInsert, c.insert);
    // With a problem reported, the set's description is left unchecked, so callers get no promise
    // from this test about its contents.
    if (!c.problem) {
        EXPECT_EQ(set.folder, c.folder);
        EXPECT_EQ(set.pieceBase, c.pieceBase);
        EXPECT_EQ(set.targetName, c.target);
        EXPECT_EQ(set.pieceCount, c.count);
        // Two signs show that an info file decided the set: it was named itself, or the target
        // differs from the piece base, as big.bin does from big. When a division's target equals
        // its piece base, neither sign shows, so such a case must state SetLayout{} itself.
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
                          // The info file supplies the target name big.bin; the pieces alone would
                          // have given big.
                          WriteFile("sub/big.PLK", "big.bin\r\n2\r\n");
                          Pieces("sub/big", {1, 2});
                      },
                      "sub/big.001", {}, "", "sub", "big", "big.bin", 2},
        DiscoveryCase{"first_piece_beside_an_info_file_counting_none",
                      [] {
                          // A count of 0 does not discard the info file: its target name is kept,
                          // while the expected count of 2 matches the pieces on disk.
                          WriteFile("sub/big.PLK", "big.bin\r\n0\r\n");
                          Pieces("sub/big", {1, 2});
                      },
                      "sub/big.001", {}, "", "sub", "big", "big.bin", 2},
        DiscoveryCase{"first_piece_beside_an_empty_info_file",
                      [] {
                          // An empty info file gives no name, so the target falls back to the
                          // piece base and the count to the three pieces found. The layout is
                          // stated because target and base are both big.
                          WriteFile("big.PLK", "");
                          Pieces("big", {1, 2, 3});
                      },
                      "big.001", {}, "", ".", "big", "big", 3, SetLayout{}},
        DiscoveryCase{"first_piece_beside_an_info_file_naming_no_file",
                      [] {
                          // The name .. cannot be a target file, so the whole info file is passed
                          // over: the target becomes big.
                          WriteFile("big.PLK", "..\r\n2\r\n");
                          Pieces("big", {1, 2});
                      },
                      "big.001", {}, "", ".", "big", "big", 2, SetLayout{}},
        DiscoveryCase{"first_piece_beside_a_damaged_info_file_with_a_gap",
                      [] {
                          // The count line is not a number, so the pieces must be counted, and
                          // counting 1 and 3 meets the gap at big.002.
                          WriteFile("big.PLK", "big.bin\r\nx\r\n");
                          Pieces("big", {1, 3});
                      },
                      "big.001", MessageId::IDS_MISSINGPIECE, "big.002", "", "", "", 0},
        DiscoveryCase{"a_damaged_info_file_named_itself", [] { WriteFile("big.PLK", "big.bin\r\n0\r\n"); }, "big.PLK",
                      {}, "", ".", "big", "big.bin", 0},
        DiscoveryCase{"an_info_file_name_holding_a_backslash", [] { WriteFile("a\\b.PLK", "b.bin\r\n1\r\n"); },
                      "a\\b.PLK", MessageId::IDS_NAMEHOLDSBACKSLASH, "", "", "", "", 0},
        DiscoveryCase{"a_piece_name_holding_a_backslash", [] { Pieces("sub/a\\b", {1}); }, "sub/a\\b.001",
                      MessageId::IDS_NAMEHOLDSBACKSLASH, "", "", "", "", 0},
        DiscoveryCase{"a_backslash_in_a_folder_only", [] {
                          // The backslash is refused in the file's own name, not in the folder
                          // leading to it; here it is an ordinary character of a folder name.
                          std::filesystem::create_directory("x\\y");
                          WriteFile("x\\y/big.PLK", "big.bin\r\n1\r\n");
                      }, "x\\y/big.PLK", {}, "", "x\\y", "big", "big.bin", 1},
        DiscoveryCase{"volumes_of_another_tool", [] { Pieces("movie.mkv", {1, 2, 3}); }, "movie.mkv.001", {}, "", ".",
                      "movie.mkv", "movie.mkv", 3},
        DiscoveryCase{"past_three_digits",
                      [] {
                          // An initializer_list cannot be filled by a loop, hence one call per
                          // number. Going to 1001 takes the names from v.999 to v.1000, where they
                          // outgrow three digits.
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
                          // This info file goes with m.001, not m.0001. Were it read, the target
                          // would be other; the expected target m and four-digit layout show that
                          // it was ignored.
                          WriteFile("m.PLK", "other\r\n1\r\n");
                          Pieces("m", {1}, 4);
                      },
                      "m.0001", {}, "", ".", "m", "m", 1, {1, 4, true}},
        DiscoveryCase{"splits_own_prefix", [] { LetterPieces("x", 3, Letters(2)); }, "xaa", {}, "", ".", "x", "x", 3,
                      Letters(2)},
        DiscoveryCase{"letters_after_a_dotted_prefix", [] { LetterPieces("sub/g.bin", 28, Letters(3, true)); },
                      "sub/g.bin.aaa", {}, "", "sub", "g.bin", "g.bin", 28, Letters(3, true)},
        DiscoveryCase{"one_letter", [] { LetterPieces("v", 26, Letters(1, true)); }, "v.a", {}, "", ".", "v", "v", 26,
                      Letters(1, true)},
        DiscoveryCase{"six_letters", [] { LetterPieces("v", 2, Letters(6)); }, "vaaaaaa", {}, "", ".", "v", "v", 2,
                      Letters(6)},
        DiscoveryCase{"two_letters_to_the_end_without_widening", [] { LetterPieces("x", 651, Letters(2)); }, "xaa", {},
                      "", ".", "x", "x", 651, Letters(2)},
        DiscoveryCase{"two_letters_widening_past_yz", [] { LetterPieces("x", 652, kWidening); }, "xaa", {}, "", ".",
                      "x", "x", 652, kWidening},
        DiscoveryCase{"a_widened_piece_named", [] { LetterPieces("x", 651, kWidening); }, "xzaaa",
                      MessageId::IDS_NOTFIRSTPIECE, "xaa", "", "", "", 0},
        DiscoveryCase{"a_later_letter_piece_named", [] { LetterPieces("x", 3, Letters(2)); }, "xab",
                      MessageId::IDS_NOTFIRSTPIECE, "xaa", "", "", "", 0},
        DiscoveryCase{"a_letter_gap", [] { LetterPieces("x", 3, Letters(2)); WriteFile("xae", "x"); }, "xaa",
                      MessageId::IDS_MISSINGPIECE, "xad", "", "", "", 0},
        DiscoveryCase{"named_letter_piece_missing", [] { LetterPieces("x", 1, Letters(2)); }, "xab",
                      MessageId::IDS_NOFILE, "", "", "", "", 0},
        DiscoveryCase{"letters_without_their_first_piece", [] { WriteFile("notes.txt", "x"); WriteFile("notes.aab", "x"); },
                      "notes.txt", MessageId::IDS_NOTINFOFILE, "", "", "", "", 0},
        DiscoveryCase{"info_file_missing", [] {}, "gone.PLK", MessageId::IDS_NOFILE, "", "", "", "", 0},
        DiscoveryCase{"neither", [] {}, "notes.txt", MessageId::IDS_NOTINFOFILE, "", "", "", "", 0}),
    test::CaseLabel());

// Names in split's own spelling, as `split -b 1` of a file of enough bytes writes them.
struct LetterNameCase {
    // Used for the test's name, in which gtest accepts letters, digits and underscores, so labels
    // have no spaces.
    const char* label;
    SetLayout layout;
    std::string base;
    // The piece's position counted from 1, not an offset from aa.
    std::int64_t n;
    std::string name;
};

// These tests work on names alone and need no temporary folder.
class LetterNameTest : public ::testing::TestWithParam<LetterNameCase> {};

// Checks both directions, since discovery needs a name to lead back to the number it was made
// from.
TEST_P(LetterNameTest, NamesAndReadsBack)
{
    const LetterNameCase& c = GetParam();
    EXPECT_EQ(PieceName(c.base, c.layout, c.n), c.name);
    EXPECT_EQ(PieceNumberOf(c.name, c.base, c.layout, std::numeric_limits<std::int32_t>::max()), c.n);
    // With the limit one below n, the spelling is still right but the number lies outside the set,
    // so no number may come back.
    EXPECT_EQ(PieceNumberOf(c.name, c.base, c.layout, static_cast<std::int32_t>(c.n - 1)), std::nullopt)
        << "beyond the set's count";
}

// The numbers sit on the turns. Two fixed letters end at 26 * 26 = 676. When widening, z plus
// three letters starting with a to y adds 25 * 26 * 26 = 16900 names to the first 650, so xzyzz is
// 17550 and the next is xzzaaaa.
INSTANTIATE_TEST_SUITE_P(
    Splits, LetterNameTest,
    ::testing::Values(LetterNameCase{"first", Letters(2), "x", 1, "xaa"},
                      LetterNameCase{"second_letter_turns", Letters(2), "x", 27, "xba"},
                      LetterNameCase{"fixed_width_past_yz", Letters(2), "x", 651, "xza"},
                      LetterNameCase{"fixed_width_last", Letters(2), "x", 676, "xzz"},
                      LetterNameCase{"dotted", Letters(3, true), "g.bin", 28, "g.bin.abb"},
                      LetterNameCase{"widening_last_of_two", kWidening, "x", 650, "xyz"},
                      LetterNameCase{"widening_to_four", kWidening, "x", 651, "xzaaa"},
                      LetterNameCase{"widening_last_of_four", kWidening, "x", 17550, "xzyzz"},
                      LetterNameCase{"widening_to_six", kWidening, "x", 17551, "xzzaaaa"}),
    test::CaseLabel());

TEST(LetterNameTest, OtherSpellingsAreNoPieces)
{
    // Under widening the suffix has two, four or six letters, so xa, xaaa and xzaa have a wrong
    // length, and xzz has a leading z that calls for a longer name. The rest fail on letter case,
    // an unexpected dot and another base.
    for (const char* name : {"xa", "xaaa", "xzaa", "xzz", "xA", "x.aa", "yaa"})
        EXPECT_EQ(PieceNumberOf(name, "x", kWidening, 1000), std::nullopt) << name;
    // The dot is part of the layout in both directions: x.aa is refused above without it, and xaa
    // here with it.
    EXPECT_EQ(PieceNumberOf("xaa", "x", Letters(2, true), 1000), std::nullopt) << "no dot";
}

} // namespace
} // namespace pelk
