/*
 * Holds the piece-name, info-file and join-batch builders to byte-exact output, and the count
 * parser and ReadInfoFile to the values they must return. Builders, parser and name checks are
 * plain string calls compared with literals. Batches too long to spell out go through
 * PiecesJoinedBy, which takes the text apart again so that its pieces can be compared with
 * MakePieceName. Tests of ReadInfoFile write a file first and then read it under the same name.
 */
#include <sstream>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "engine/set/split_set_files.h"
#include "support/labelled_cases.h"
#include "support/temp_dir.h"

namespace pelk {
namespace {

using test::PrintTo;

using test::Exists;
using test::ReadFile;
using test::WriteFile;

TEST(PieceName, HasAtLeastThreeDigitsAndGrowsBeyond)
{
    // Three digits are a minimum width, not a fixed one: 9 is padded to 009, while 1000 keeps all
    // four digits.
    const std::pair<std::int64_t, const char*> cases[] = {
        {1, "report.001"},     {9, "report.009"},       {998, "report.998"}, {999, "report.999"},
        {1000, "report.1000"}, {1001, "report.1001"},   {12345, "report.12345"},
    };
    for (const auto& [n, expected] : cases)
        EXPECT_EQ(MakePieceName("report", n), expected);
    EXPECT_EQ(MakePieceName("", 1), ".001");
    // The number is appended after the whole base name; a dot already in it does not mark an
    // extension to replace.
    EXPECT_EQ(MakePieceName("archive.tar", 2), "archive.tar.002");
}

class SplitSetFilesTest : public test::TempDirTest {};

TEST(SplitSetTexts, InfoFileHoldsSourceNameAndCountOnCrLfLines)
{
    // Only the last path component is written, whether slashes or backslashes lead to it.
    EXPECT_EQ(InfoFileText("/some/where/report.doc", 3), "report.doc\r\n3\r\n");
    // The name is written as the user typed it.
    EXPECT_EQ(InfoFileText("c:\\DATA\\Report.DOC", 2500), "Report.DOC\r\n2500\r\n");
    // Nothing stands before the dot here, yet the name must still come out whole.
    EXPECT_EQ(InfoFileText(".profile", 1), ".profile\r\n1\r\n");
}

TEST(SplitSetTexts, JoinBatchQuotesEveryNameAndDoublesPercentSigns)
{
    // Without /b, copy joins files as text and stops reading a piece at its first 0x1A byte.
    EXPECT_EQ(JoinBatchText("report", "report.doc", 3),
              "copy /b \"report.001\"+\"report.002\"+\"report.003\" \"report.doc\"\r\n");
    // Quotes keep the space, ampersand and parentheses literal, but not the percent sign, which a
    // batch file reads as the start of a variable unless it is doubled.
    EXPECT_EQ(JoinBatchText("a b&c(1) 100%", "a b&c(1) 100%.txt", 2),
              "copy /b \"a b&c(1) 100%%.001\"+\"a b&c(1) 100%%.002\" \"a b&c(1) 100%%.txt\"\r\n");
    EXPECT_EQ(JoinBatchText("one", "one", 1), "copy /b \"one.001\" \"one\"\r\n");
}

TEST(SplitSetTexts, JoinBatchBeyondAsciiReadsItsNamesInUtf8)
{
    EXPECT_EQ(JoinBatchText("\xe6\x97\xa5\xe6\x9c\xac", "\xe6\x97\xa5\xe6\x9c\xac.doc", 1),
              "@chcp 65001 > nul\r\ncopy /b \"\xe6\x97\xa5\xe6\x9c\xac.001\" \"\xe6\x97\xa5\xe6\x9c\xac.doc\"\r\n");
    // One name beyond ASCII is enough to need the code page line, even when the piece names are
    // plain.
    EXPECT_EQ(JoinBatchText("r", "caf\xc3\xa9", 1), "@chcp 65001 > nul\r\ncopy /b \"r.001\" \"caf\xc3\xa9\"\r\n");
    // Bytes the interpreter could not read back as the file's name.
    for (const char* name : {"caf\xe9", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe6\x97"})
        EXPECT_TRUE(BreaksJoinBatch(name)) << name;
    // Well-formed UTF-8 passes at each length from one to four bytes; \xef\xbf\xbf is U+FFFF, the
    // last value three bytes can hold. The names refused above are cut short, overlong, a
    // surrogate or beyond U+10FFFF.
    for (const char* name : {"caf\xc3\xa9", "\xf0\x9f\x98\x80", "\xef\xbf\xbf", "plain"})
        EXPECT_FALSE(BreaksJoinBatch(name)) << name;
}

// Replays the batch lines as the command interpreter's copy would: the pieces in order that end up in the
// target, and every line's length.
std::vector<std::string> PiecesJoinedBy(const std::string& batch, std::size_t& longestLine)
{
    // Names are kept with their quotes on, so the caller has to compare against quoted names.
    std::vector<std::string> joined;
    longestLine = 0;
    std::size_t start = 0;
    bool first = true;
    while (start < batch.size()) {
        const std::size_t end = batch.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "every line ends in CR LF";
        const std::string line = batch.substr(start, end - start);
        // The length leaves out CR LF.
        longestLine = std::max(longestLine, line.size());
        start = end + 2;
        EXPECT_EQ(line.rfind("copy /b ", 0), 0u) << line;
        // The 8 skips "copy /b ", and the last space parts sources from target. From copy /b
        // "r.001"+"r.002" "r.doc" this takes "r.001"+"r.002". It works only for names without
        // spaces or plus signs.
        const std::string sources = line.substr(8, line.rfind(' ') - 8);
        const std::string target = line.substr(line.rfind(' ') + 1);
        std::stringstream names(sources);
        std::string name;
        bool firstName = true;
        while (std::getline(names, name, '+')) {
            // Later lines start with the target itself: the append form of copy.
            if (firstName && !first) {
                // The target is checked but not collected; otherwise each continued line would add
                // one name too many to the count.
                EXPECT_EQ(name, target);
            } else {
                joined.push_back(name);
            }
            firstName = false;
        }
        first = false;
    }
    return joined;
}

TEST_F(SplitSetFilesTest, JoinBatchStaysWithinTheCommandLineLimit)
{
    for (const std::int32_t count : {3, 600, 700, 2500}) {
        const std::string text = JoinBatchText("report", "report.doc", count);
        std::size_t longest = 0;
        const std::vector<std::string> joined = PiecesJoinedBy(text, longest);
        EXPECT_LE(longest, 8191u) << count;
        // This must stop the test on a mismatch, because the loop below indexes joined up to
        // count.
        ASSERT_EQ(joined.size(), static_cast<std::size_t>(count));
        for (std::int32_t n = 1; n <= count; ++n)
            EXPECT_EQ(joined[n - 1], "\"" + MakePieceName("report", n) + "\"");
    }
    // A line that fits is kept whole.
    const auto lines = [](std::int32_t count) {
        // Line feeds equal copy commands here, since ASCII names bring no code page line.
        const std::string text = JoinBatchText("report", "report.doc", count);
        return std::count(text.begin(), text.end(), '\n');
    };
    // Each quoted piece takes 12 characters and a plus sign, so 600 pieces give 8 + 7799 + 13 =
    // 7820 characters, within 8191. With 700 pieces it would be 9120, which forces a second line.
    EXPECT_EQ(lines(600), 1);
    EXPECT_GT(lines(700), 1);
}

TEST(SourceNames, NamesThatWouldBreakTheTextFiles)
{
    EXPECT_TRUE(BreaksInfoFile("a\nb"));
    EXPECT_TRUE(BreaksInfoFile("a\rb"));
    // The literal is split because b is a hex digit and would otherwise become part of the escape.
    EXPECT_TRUE(BreaksInfoFile("a\x1a" "b"));
    // No interpreter runs the info file, so quotes and percent signs are harmless in it.
    EXPECT_FALSE(BreaksInfoFile("a \"b\" & c%.txt"));
    for (const char* refused : {"a\"b", "a<b", "a>b", "a|b", "a?b", "a*b", "a:b", "a\tb"})
        EXPECT_TRUE(BreaksJoinBatch(refused)) << refused;
    for (const char* accepted : {"a b&c(1) 100%.txt", "\xe5\xa0\xb1.doc", ".profile", "x!^y"})
        EXPECT_FALSE(BreaksJoinBatch(accepted)) << accepted;
}

TEST(CountReading, ReadsLikeStrtoulWithA32BitLong)
{
    // A minus sign negates modulo 2^32, so -1 gives 4294967295, but a magnitude that is too large
    // clamps whatever its sign. The sign must touch the digits, and leading zeros do not switch to
    // octal.
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"3\n", 3},           {"3 pieces", 3},      {"  \t+7", 7},          {"-1", 4294967295u},
        {"abc", 0},           {"", 0},              {"+", 0},               {"- 5", 0},
        {"4294967295", 4294967295u}, {"4294967296", 4294967295u}, {"99999999999999999999", 4294967295u},
        {"-99999999999", 4294967295u}, {"0012", 12}, {"\v\f\r 42x", 42},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ParseUnsigned32(text), expected) << '"' << text << '"';
}

struct InfoCase {
    const char* label;
    std::string content;
    std::string sourceName;
    // Signed, although the text is parsed as unsigned 32 bits: 2147483648 turns into -2147483648,
    // and -1 comes back as -1.
    std::int32_t pieceCount;
};

class ReadInfoFileTest : public test::TempDirTest, public ::testing::WithParamInterface<InfoCase> {};

TEST_P(ReadInfoFileTest, ReadsAsAWindowsTextStream)
{
    WriteFile("set.PLK", GetParam().content);
    const InfoFileContent info = ReadInfoFile("set.PLK");
    // Even an empty file counts as Read. Bad content shows only in the name and count, so a caller
    // has to check those as well.
    ASSERT_EQ(info.result, InfoFileContent::Result::Read);
    EXPECT_EQ(info.sourceName, GetParam().sourceName);
    EXPECT_EQ(info.pieceCount, GetParam().pieceCount);
}

// The first read takes 254 of these bytes and drops the last, leaving 253. The other 46 are then
// parsed as the count, giving 0, and the real count line is never reached.
const std::string k300(300, 'n');

// The last byte of line one is dropped whether or not it is a line feed: "rep" before a 0x1A
// becomes "re", and "a.doc" without a line end becomes "a.do".
INSTANTIATE_TEST_SUITE_P(
    Contents, ReadInfoFileTest,
    ::testing::Values(
        InfoCase{"crlf", "report.doc\r\n3\r\n", "report.doc", 3},
        InfoCase{"lf_only", "report.doc\n3\n", "report.doc", 3},
        InfoCase{"lone_cr_stays_in_the_name", "rep\rort.doc\n3\n", "rep\rort.doc", 3},
        InfoCase{"ctrl_z_ends_the_file", "report.doc\r\n3\x1a" "7\r\n", "report.doc", 3},
        InfoCase{"ctrl_z_in_line_one", "rep\x1a" "ort.doc\r\n3\r\n", "re", 0},
        InfoCase{"relative_folder_dropped", "..\\x.doc\r\n2\r\n", "x.doc", 2},
        InfoCase{"drive_and_folder_dropped", "C:\\tmp\\x.doc\r\n2\r\n", "x.doc", 2},
        InfoCase{"posix_folder_dropped", "/etc/x.doc\n2\n", "x.doc", 2},
        InfoCase{"count_with_text", "a.doc\r\n3 pieces\r\n", "a.doc", 3},
        InfoCase{"negative_count", "a.doc\r\n-1\r\n", "a.doc", -1},
        InfoCase{"count_without_digits", "a.doc\r\nmany\r\n", "a.doc", 0},
        InfoCase{"count_beyond_int32", "a.doc\r\n2147483648\r\n", "a.doc", -2147483647 - 1},
        InfoCase{"no_line_end_loses_last_byte", "a.doc", "a.do", 0},
        InfoCase{"empty_file", "", "", 0},
        InfoCase{"only_line_one", "a.doc\r\n", "a.doc", 0},
        // 254 bytes fill the line's room: 253 stay as the name, the rest of line 1 is read as the count.
        InfoCase{"overlong_line_one", k300 + "\r\n5\r\n", std::string(253, 'n'), 0},
        InfoCase{"overlong_line_one_with_digits", std::string(254, 'n') + "42\r\n", std::string(253, 'n'), 42}),
    test::CaseLabel());

TEST_F(SplitSetFilesTest, ReadInfoFileRefusesOtherNamesAndReportsWhatCannotBeOpened)
{
    WriteFile("report.txt", "report.doc\r\n3\r\n");
    EXPECT_EQ(ReadInfoFile("report.txt").result, InfoFileContent::Result::NotInfoFile);
    // This file was never created, so the result shows that the extension is checked before
    // opening, and as a whole rather than by its first letters.
    EXPECT_EQ(ReadInfoFile("report.plkx").result, InfoFileContent::Result::NotInfoFile);
    EXPECT_EQ(ReadInfoFile("missing.PLK").result, InfoFileContent::Result::CannotOpen);
    // The extension matches in lower case too.
    WriteFile("lower.plk", "a.doc\n2\n");
    EXPECT_EQ(ReadInfoFile(path("lower.plk")).pieceCount, 2);
}

} // namespace
} // namespace pelk
