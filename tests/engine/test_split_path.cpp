#include <gtest/gtest.h>

#include "engine/split_path.h"

namespace pelk {
namespace {

struct SplitCase {
    const char* label;
    std::string path;
    std::string drive, folder, name, extension;
    CodeSet codeSet = CodeSet::SingleByte;
};

void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << c.label;
}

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

const std::string kLong(300, 'a');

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
        // 0x81 0x2E: the second byte is a dot that is not one.
        SplitCase{"sjis_trail_byte_is_no_dot", "\x81\x2e" "abc", "", "", "\x81\x2e" "abc", "", CodeSet::ShiftJis}),
    [](const ::testing::TestParamInfo<SplitCase>& row) { return std::string(row.param.label); });

TEST(InfoFileExtension, AcceptsPlkInAnyLetterCaseOnly)
{
    for (const char* accepted : {"report.PLK", "report.plk", "x/report.Plk", ".PLK", "D:\\sets\\photo.pLk"})
        EXPECT_TRUE(HasInfoFileExtension(accepted)) << accepted;
    for (const char* refused : {"report.plkx", "report.plk1", "README", "sets.plk/photo", "report.txt", "", "plk"})
        EXPECT_FALSE(HasInfoFileExtension(refused)) << refused;
}

} // namespace
} // namespace pelk
