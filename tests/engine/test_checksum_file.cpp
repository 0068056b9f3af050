// The checksum file against sha256sum itself: the bytes it writes for the same files (names it escapes
// included), `sha256sum -c` accepting and checking our text, and the reader taking what sha256sum -c takes
// and refusing, with the line, what it cannot read.

#include <cerrno>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/checksum_file.h"
#include "support/run_command.h"
#include "support/temp_dir.h"

namespace pelk {
namespace {

using Kind = ChecksumFileError::Kind;

const std::string kDigestA = ToHex(Sha256::Of("a"));
const std::string kDigestB = ToHex(Sha256::Of("b"));

// Names sha256sum writes plainly and names it escapes, each in a real file.
const std::vector<std::string>& FileNames()
{
    static const std::vector<std::string> names = {
        "report.001",
        "with blank",
        " leading blank",
        "star*",
        "\xe6\x97\xa5\xe6\x9c\xac.001",
        "back\\slash",
        "new\nline",
        "carriage\rreturn",
        "\\\n\r all three",
        "ends with backslash\\",
    };
    return names;
}

class ChecksumFileTest : public test::TempDirTest {
protected:
    // Writes one file per name with content of its own; returns what our writer makes of them.
    std::string WriteFilesAndOurText()
    {
        std::string text;
        for (std::size_t i = 0; i < FileNames().size(); ++i) {
            const std::string content = test::PatternBytes(100 + i, static_cast<unsigned>(i) + 1);
            test::WriteFile(FileNames()[i], content);
            text += ChecksumLine(Sha256::Of(content), FileNames()[i]);
        }
        return text;
    }
};

TEST_F(ChecksumFileTest, LinesAreTheBytesSha256sumWrites)
{
    const std::string ours = WriteFilesAndOurText();
    std::vector<std::string> command = {"sha256sum", "--"};
    command.insert(command.end(), FileNames().begin(), FileNames().end());
    const test::CommandResult theirs = test::RunCommand(command);
    ASSERT_EQ(theirs.exitCode, 0);
    EXPECT_EQ(ours, theirs.output);
    // sha256sum marks an escaped line with a leading backslash.
    for (const std::string& name : FileNames()) {
        const std::size_t at = theirs.output.find(ToHex(Sha256::Of(test::ReadFile(name))));
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(ChecksumNameNeedsEscape(name), at > 0 && theirs.output[at - 1] == '\\') << name;
    }
}

TEST_F(ChecksumFileTest, Sha256sumChecksOurTextAndNoticesADamagedFile)
{
    test::WriteFile("set.sha256", WriteFilesAndOurText());
    EXPECT_EQ(test::RunCommand({"sha256sum", "-c", "--strict", "--quiet", "set.sha256"}).exitCode, 0);

    std::string damaged = test::ReadFile("new\nline");
    damaged[50] ^= 1;
    test::WriteFile("new\nline", damaged);
    EXPECT_EQ(test::RunCommand({"sha256sum", "-c", "--strict", "--quiet", "set.sha256"}).exitCode, 1);
}

TEST_F(ChecksumFileTest, ReaderReturnsSha256sumsOwnLinesInOrderUnescaped)
{
    WriteFilesAndOurText();
    std::vector<std::string> command = {"sha256sum", "--"};
    command.insert(command.end(), FileNames().begin(), FileNames().end());
    const ChecksumParse parse = ParseChecksumText(test::RunCommand(command).output);
    ASSERT_FALSE(parse.error);
    const std::vector<ChecksumEntry>& entries = parse.list.entries();
    ASSERT_EQ(entries.size(), FileNames().size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].name, FileNames()[i]);
        EXPECT_EQ(entries[i].line, i + 1);
        EXPECT_EQ(entries[i].digest, Sha256::Of(test::ReadFile(FileNames()[i])));
        ASSERT_EQ(parse.list.find(FileNames()[i]), &entries[i]);
    }
    EXPECT_EQ(parse.list.find("report.002"), nullptr);
    EXPECT_EQ(parse.list.find("back\\\\slash"), nullptr); // the escaped spelling is not the name
}

// Text that sha256sum -c reads, and the one line it yields.
struct Accepted {
    const char* what;
    std::string text;
    std::string name;
    bool binary;
    std::size_t line;
};

TEST(ChecksumParseTest, ReadsTheFormsSha256sumChecks)
{
    std::string upper = kDigestA;
    for (char& c : upper)
        c = static_cast<char>(c >= 'a' && c <= 'f' ? c - 'a' + 'A' : c);
    const Accepted cases[] = {
        {"LF", kDigestA + "  x\n", "x", false, 1},
        {"CR LF", kDigestA + "  x\r\n", "x", false, 1},
        {"no end on the last line", kDigestA + "  x", "x", false, 1},
        {"binary marker", kDigestA + " *x\n", "x", true, 1},
        {"upper-case digest", upper + "  x\n", "x", false, 1},
        {"blank, empty and comment lines skipped", "\n# made by hand\n\r\n" + kDigestA + "  x\n", "x", false, 4},
        {"blanks before the digest", " \t" + kDigestA + "  x\n", "x", false, 1},
        {"tab then the text marker", kDigestA + "\t x\n", "x", false, 1},
        {"name with blanks kept whole", kDigestA + "   two  blanks \n", " two  blanks ", false, 1},
        {"only one CR taken off", kDigestA + "  x\r\r\n", "x\r", false, 1},
        {"escaped line", "\\" + kDigestA + "  a\\\\b\\nc\\rd\n", "a\\b\nc\rd", false, 1},
        {"backslash kept in a plain line", kDigestA + "  a\\nb\n", "a\\nb", false, 1},
        {"star inside a name", kDigestA + "  *x\n", "*x", false, 1},
    };
    for (const Accepted& c : cases) {
        const ChecksumParse parse = ParseChecksumText(c.text);
        ASSERT_FALSE(parse.error) << c.what;
        ASSERT_EQ(parse.list.entries().size(), 1u) << c.what;
        const ChecksumEntry& entry = parse.list.entries()[0];
        EXPECT_EQ(ToHex(entry.digest), kDigestA) << c.what;
        EXPECT_EQ(entry.name, c.name) << c.what;
        EXPECT_EQ(entry.binaryMarker, c.binary) << c.what;
        EXPECT_EQ(entry.line, c.line) << c.what;
    }
}

struct Refused {
    const char* what;
    std::string text;
    Kind kind;
    std::size_t line;
};

TEST(ChecksumParseTest, RefusesWithTheKindAndLineOfTheFirstFault)
{
    const std::string good = kDigestA + "  good\n";
    const Refused cases[] = {
        {"empty file", "", Kind::NoLines, 0},
        {"only blank and comment lines", "\n# nothing\n\n", Kind::NoLines, 0},
        {"63 digits", kDigestA.substr(1) + "  x\n", Kind::BadDigest, 1},
        {"65 digits", kDigestA + "0  x\n", Kind::BadDigest, 1},
        {"a letter past f", "g" + kDigestA.substr(1) + "  x\n", Kind::BadDigest, 1},
        {"digest of another algorithm", std::string(32, 'a') + "  x\n", Kind::BadDigest, 1},
        {"tagged form", "SHA256 (x) = " + kDigestA + "\n", Kind::BadDigest, 1},
        {"blanks only", "   \n", Kind::BadDigest, 1},
        {"indented comment", "  # note\n" + good, Kind::BadDigest, 1},
        {"one blank", kDigestA + " x\n", Kind::NoSeparator, 1},
        {"no blank", kDigestA + "x\n", Kind::NoSeparator, 1},
        {"blank then a letter", kDigestA + " -x\n", Kind::NoSeparator, 1},
        {"digest alone", kDigestA + "\n", Kind::NoSeparator, 1},
        {"no name", kDigestA + "  \n", Kind::NoName, 1},
        {"no name after the binary marker", kDigestA + " *\r\n", Kind::NoName, 1},
        {"unknown escape", "\\" + kDigestA + "  a\\tb\n", Kind::BadEscape, 1},
        {"lone backslash at the end", "\\" + kDigestA + "  ab\\\n", Kind::BadEscape, 1},
        {"NUL in the name", kDigestA + "  a" + std::string(1, '\0') + "b\n", Kind::NulByte, 1},
        {"fault after good lines", good + "# note\n" + kDigestA + "  \n", Kind::NoName, 3},
        {"same name, another digest", good + kDigestB + "  other\n" + kDigestB + "  good\n", Kind::ConflictingLine, 3},
    };
    for (const Refused& c : cases) {
        const ChecksumParse parse = ParseChecksumText(c.text);
        ASSERT_TRUE(parse.error) << c.what;
        EXPECT_EQ(parse.error->kind, c.kind) << c.what;
        EXPECT_EQ(parse.error->line, c.line) << c.what;
    }
    const ChecksumParse conflict = ParseChecksumText(good + kDigestB + "  good\n");
    ASSERT_TRUE(conflict.error);
    EXPECT_EQ(conflict.error->otherLine, 1u);
}

TEST(ChecksumParseTest, ANameRepeatedWithTheSameDigestIsLookedUpAtItsFirstLine)
{
    const ChecksumParse parse = ParseChecksumText(kDigestA + "  x\n" + kDigestB + "  y\n" + kDigestA + " *x\n");
    ASSERT_FALSE(parse.error);
    EXPECT_EQ(parse.list.entries().size(), 3u);
    ASSERT_NE(parse.list.find("x"), nullptr);
    EXPECT_EQ(parse.list.find("x")->line, 1u);
}

class ReadChecksumFileTest : public test::TempDirTest {};

// Longer than one read, from a descriptor whose offset a caller is using for something else.
TEST_F(ReadChecksumFileTest, ReadsAWholeLongFileAndLeavesTheOffsetAlone)
{
    std::string text;
    for (int n = 1; n <= 3000; ++n)
        text += ChecksumLine(Sha256::Of(std::to_string(n)), "big.bin." + std::to_string(n));
    test::WriteFile("big.sha256", text);
    const int fd = ::open("big.sha256", O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::lseek(fd, 17, SEEK_SET), 17);
    const ChecksumParse parse = ReadChecksumFile(fd, ChecksumFileSizeLimit(3000));
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 17);
    ::close(fd);
    ASSERT_FALSE(parse.error);
    ASSERT_EQ(parse.list.entries().size(), 3000u);
    EXPECT_EQ(parse.list.entries().back().name, "big.bin.3000");
    EXPECT_EQ(parse.list.find("big.bin.2999")->digest, Sha256::Of("2999"));
}

TEST_F(ReadChecksumFileTest, TheLimitAdmitsAFileOfExactlyItsSizeAndTheLongestLinesOfASet)
{
    // The longest line a set of two pieces can have: escaped, every byte of a 255-byte name a backslash,
    // CR LF; three such lines (two pieces and the source).
    std::string line = ChecksumLine(Sha256::Of(""), std::string(255, '\\'));
    line.insert(line.size() - 1, "\r");
    const std::string worst = line + line + line;
    test::WriteFile("worst.sha256", worst);
    const int fd = ::open("worst.sha256", O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(ReadChecksumFile(fd, ChecksumFileSizeLimit(2)).error);
    EXPECT_FALSE(ReadChecksumFile(fd, worst.size()).error);
    const ChecksumParse tooLarge = ReadChecksumFile(fd, worst.size() - 1);
    ::close(fd);
    ASSERT_TRUE(tooLarge.error);
    EXPECT_EQ(tooLarge.error->kind, Kind::TooLarge);
}

TEST_F(ReadChecksumFileTest, ADescriptorThatCannotBeReadGivesItsError)
{
    const int directory = ::open(".", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(directory, 0);
    const ChecksumParse fromDirectory = ReadChecksumFile(directory, 1000);
    ::close(directory);
    ASSERT_TRUE(fromDirectory.error);
    EXPECT_EQ(fromDirectory.error->kind, Kind::CannotRead);
    EXPECT_EQ(fromDirectory.error->errorCode, EISDIR);

    const ChecksumParse fromClosed = ReadChecksumFile(directory, 1000);
    ASSERT_TRUE(fromClosed.error);
    EXPECT_EQ(fromClosed.error->errorCode, EBADF);
}

} // namespace
} // namespace pelk
