/*
 * Checks how a path string is cut into drive, folder, name and extension, and which of the
 * resulting names may be used for a file. The path cases run through one parameterized test that
 * compares the four parts separately, under either a single-byte or a Shift_JIS reading of the
 * bytes. A second table chains the two steps: an info file's first line is split, its name and
 * extension are joined again, and that result is judged. Plain tests cover the info file extension
 * and names that never went through the splitter.
 */
#include <gtest/gtest.h>

#include "engine/set/split_path.h"
#include "support/labelled_cases.h"

namespace pelk {
namespace {

using test::PrintTo;

struct SplitCase {
    const char* label;
    std::string path;
    // Expected parts in path order. The drive keeps its colon, the folder its last separator and
    // the extension its dot, so joined together they give the path back, except in the two cases
    // cut to 255 bytes.
    std::string drive, folder, name, extension;
    // Cases that leave this out read each byte on its own, so every 0x5C counts as a separator.
    CodeSet codeSet = CodeSet::SingleByte;
};

class SplitPathTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitPathTest, SplitsIntoFourParts)
{
    const SplitCase& c = GetParam();
    const PathParts parts = SplitPath(c.path, c.codeSet);
    EXPECT_EQ(parts.drive, c.drive);
    EXPECT_EQ(parts.folder, c.folder);
    EXPECT_EQ(parts.name, c.name);
    EXPECT_EQ(parts.extension, c.extension);
}

// Longer than the 255-byte limit on a part, so both the name and the extension can be made to
// overflow.
const std::string kLong(300, 'a');

// The last separator ends the folder, and the last dot after it starts the extension:
// "archive.tar.gz" gives "archive.tar" and ".gz", while the dot in "\data.d\" is ignored. A colon
// marks a drive only as the second byte. The limit applies to each part separately and counts the
// extension's dot, which leaves 254 letters after it; an overlong name does not cost the path its
// ".ext".
INSTANTIATE_TEST_SUITE_P(
    Paths, SplitPathTest,
    ::testing::Values(
        SplitCase{"windows_path", "D:\\disk\\report.doc", "D:", "\\disk\\", "report", ".doc"},
        SplitCase{"several_dots", "archive.tar.gz", "", "", "archive.tar", ".gz"},
        SplitCase{"dot_only_in_folder", "C:\\data.d\\README", "C:", "\\data.d\\", "README", ""},
        SplitCase{"leading_dot", ".profile", "", "", "", ".profile"},
        SplitCase{"trailing_dot", "name.", "", "", "name", "."},
        SplitCase{"posix_path", "/home/user/movie.avi", "", "/home/user/", "movie", ".avi"},
        SplitCase{"mixed_separators", "a/b\\c.txt", "", "a/b\\", "c", ".txt"},
        SplitCase{"posix_folder_with_dot", "/x/sets.plk/photo", "", "/x/sets.plk/", "photo", ""},
        SplitCase{"drive_only", "a:", "a:", "", "", ""},
        SplitCase{"one_byte", "C", "", "", "C", ""},
        SplitCase{"colon_not_second", "ab:c.txt", "", "", "ab:c", ".txt"},
        SplitCase{"empty", "", "", "", "", ""},
        SplitCase{"folder_only", "dir/", "", "dir/", "", ""},
        SplitCase{"long_name_cut_to_255", kLong + ".ext", "", "", std::string(255, 'a'), ".ext"},
        SplitCase{"long_extension_cut_to_255", "x." + kLong, "", "", "x", "." + std::string(254, 'a')},
        SplitCase{"utf8_name", "/tmp/\xe5\xa0\xb1\xe5\x91\x8a.txt", "", "/tmp/", "\xe5\xa0\xb1\xe5\x91\x8a", ".txt"},
        // 0x95 0x5C is one Shift_JIS character whose second byte is a backslash.
        SplitCase{"sjis_trail_byte_is_no_separator", "dir\\\x95\x5c.txt", "", "dir\\", "\x95\x5c", ".txt",
                  CodeSet::ShiftJis},
        SplitCase{"single_byte_sees_that_backslash", "dir\\\x95\x5c.txt", "", "dir\\\x95\\", "", ".txt"},
        SplitCase{"sjis_81_5c_is_one_character", "a/\x81\x5c.txt", "", "a/", "\x81\x5c", ".txt", CodeSet::ShiftJis},
        // A trail byte may itself lie in the lead range; the backslash after the pair is a separator.
        SplitCase{"sjis_trail_in_lead_range", "\x81\x81\\x", "", "\x81\x81\\", "x", "", CodeSet::ShiftJis},
        // A lead byte followed by no valid trail byte stands alone: the slash or dot after it is real.
        SplitCase{"sjis_e7_before_slash", "dl\xe7/pwned.bin", "", "dl\xe7/", "pwned", ".bin", CodeSet::ShiftJis},
        SplitCase{"sjis_81_before_slash", "dl\x81/pwned.bin", "", "dl\x81/", "pwned", ".bin", CodeSet::ShiftJis},
        SplitCase{"sjis_81_before_dot", "a\x81.txt", "", "", "a\x81", ".txt", CodeSet::ShiftJis},
        SplitCase{"sjis_lead_byte_at_end", "dir/\x81", "", "dir/", "\x81", "", CodeSet::ShiftJis},
        // 0xA0 is outside both lead ranges (a half-width katakana byte stands alone, too).
        SplitCase{"sjis_single_byte_before_backslash", "\xa0\\x", "", "\xa0\\", "x", "", CodeSet::ShiftJis}),
    test::CaseLabel());

TEST(InfoFileExtension, AcceptsPlkInAnyLetterCaseOnly)
{
    for (const char* accepted : {"report.PLK", "report.plk", "x/report.Plk", ".PLK", "D:\\sets\\photo.pLk"})
        EXPECT_TRUE(HasInfoFileExtension(accepted)) << accepted;
    // "sets.plk/photo" has its dot in the folder, and "plk" has no dot at all, so neither has the
    // extension. ".PLK" above passes because a name with only a leading dot is all extension.
    for (const char* refused : {"report.plkx", "report.plk1", "README", "sets.plk/photo", "report.txt", "", "plk"})
        EXPECT_FALSE(HasInfoFileExtension(refused)) << refused;
}

struct EntryNameCase {
    const char* label;
    std::string infoLine; // line 1 of an info file
    CodeSet codeSet;
    bool usable;
};

class EntryNameTest : public ::testing::TestWithParam<EntryNameCase> {};

// What recombination checks: the name and extension SplitPath leaves of an info file's line 1.
TEST_P(EntryNameTest, NameFromInfoLineIsUsableOnlyInsideTheFolder)
{
    // Judging the rejoined name matters: ".." is refused as a whole, although a split at its last
    // dot leaves only "." on each side. Folders are dropped before the check, so
    // "C:\data\report.doc" is judged as "report.doc", and "dir/" fails because nothing remains.
    const EntryNameCase& c = GetParam();
    EXPECT_EQ(IsUsableEntryName(SplitPath(c.infoLine, c.codeSet).nameWithExtension()), c.usable);
}

// The NUL case passes its length of 9 explicitly; without it the string would end at "evil", an
// ordinary usable name.
INSTANTIATE_TEST_SUITE_P(
    InfoLines, EntryNameTest,
    ::testing::Values(
        EntryNameCase{"plain", "report.doc", CodeSet::SingleByte, true},
        EntryNameCase{"windows_path_left_behind", "C:\\data\\report.doc", CodeSet::SingleByte, true},
        EntryNameCase{"sjis_escape_split_at_slash", "dl\x81/pwned.bin", CodeSet::ShiftJis, true},
        EntryNameCase{"sjis_name_with_backslash_trail", "\x95\x5c.txt", CodeSet::ShiftJis, true},
        EntryNameCase{"dot_file", ".profile", CodeSet::SingleByte, true},
        EntryNameCase{"three_dots", "...", CodeSet::SingleByte, true},
        EntryNameCase{"empty_line", "", CodeSet::SingleByte, false},
        EntryNameCase{"folder_only", "dir/", CodeSet::SingleByte, false},
        EntryNameCase{"drive_only", "C:", CodeSet::SingleByte, false},
        EntryNameCase{"dot", ".", CodeSet::SingleByte, false},
        EntryNameCase{"dot_dot", "..", CodeSet::SingleByte, false},
        EntryNameCase{"dot_dot_after_folder", "a/b/..", CodeSet::ShiftJis, false},
        EntryNameCase{"nul_inside", std::string("evil\0.txt", 9), CodeSet::SingleByte, false}),
    test::CaseLabel());

// Calls the check directly, since SplitPath would move everything up to a slash into the folder
// and the name would arrive without it.
TEST(EntryName, RefusesSlashAndNulWhereverTheNameCameFrom)
{
    for (std::string_view refused : {std::string_view("a/b"), std::string_view("/"), std::string_view("a\0", 2)})
        EXPECT_FALSE(IsUsableEntryName(refused)) << refused;
    EXPECT_TRUE(IsUsableEntryName("a\\b")); // a backslash is an ordinary byte in a POSIX name
}

} // namespace
} // namespace pelk
