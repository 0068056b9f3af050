// The checksum file against sha256sum itself: the bytes it writes for the same files (names it escapes
// included), `sha256sum -c` accepting and checking our text, and the reader taking what sha256sum -c takes
// and refusing, with the line, what it cannot read.

#include <cerrno>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/checksums/checksum_file.h"
#include "engine/digest/sha256.h"
#include "support/run_command.h"
#include "support/sha256_of.h"
#include "support/temp_dir.h"

namespace pelk {
namespace {

using Kind = ChecksumFileError::Kind;

// A valid lower-case digest for the hand-written lines. Cases spoil it by length: substr(1) leaves
// 63 digits, and one more "0" makes 65.
const std::string kDigestA = ToHex(test::Sha256Of("a"));
const std::string kDigestB = ToHex(test::Sha256Of("b"));

// Names sha256sum writes plainly and names it escapes, each in a real file.
const std::vector<std::string>& FileNames()
{
    // The order matters, since the tests match lines and entries to these names by index. Being
    // static, the vector is the same object on each call, so begin() and end() taken from two
    // calls belong together. Each name is created as a real file in the test folder, so none may
    // hold a slash or a NUL.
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

// Puts a text on disk and scans it through a descriptor, because the scanner takes an open file
// and hands each entry to a visitor rather than returning a list.
class ScanChecksumFileTest : public test::TempDirTest {
protected:
    // Scans `text` written to a file; the entries seen and the fault, if any.
    std::pair<std::vector<ChecksumEntry>, std::optional<ChecksumFileError>> scan(const std::string& text,
                                                                               std::uint64_t mostLines = 1000)
    {
        test::WriteFile("f.sha256", text);
        const int fd = ::open("f.sha256", O_RDONLY);
        EXPECT_GE(fd, 0);
        std::vector<ChecksumEntry> seen;
        // The visitor answers with an empty optional, which lets the scan go on, so a fault that
        // comes back here is the scanner's own.
        const std::optional<ChecksumFileError> fault = ScanChecksumFile(fd, Sha256Algorithm(), mostLines, [&](const ChecksumEntry& e) {
            seen.push_back(e);
            return std::optional<ChecksumFileError>{};
        });
        ::close(fd);
        // Entries collected before a fault are returned along with it; an empty optional means the
        // whole text was read.
        return {std::move(seen), fault};
    }
};

// Adds real files to the scanning fixture, so that our lines and those of the installed sha256sum
// can be compared over the same names and contents.
class ChecksumFileTest : public ScanChecksumFileTest {
protected:
    // Writes one file per name with content of its own; returns what our writer makes of them.
    std::string WriteFilesAndOurText()
    {
        std::string text;
        for (std::size_t i = 0; i < FileNames().size(); ++i) {
            // Length and seed both change with the index, so that each file has its own digest: an
            // exchanged pair of names shows up, and a digest can be searched for in the output.
            // The lengths run from 100 to 109 bytes.
            const std::string content = test::PatternBytes(100 + i, static_cast<unsigned>(i) + 1);
            test::WriteFile(FileNames()[i], content);
            // ChecksumLine brings its own line end, so the lines are joined with nothing between
            // them.
            text += ChecksumLine(test::Sha256Of(content), FileNames()[i]);
        }
        return text;
    }
};

TEST_F(ChecksumFileTest, LinesAreTheBytesSha256sumWrites)
{
    const std::string ours = WriteFilesAndOurText();
    // The "--" ends the options, so that whatever follows is taken as a file name. sha256sum
    // prints in argument order, which is the order our text was built in, so the two can be
    // compared as whole strings.
    std::vector<std::string> command = {"sha256sum", "--"};
    command.insert(command.end(), FileNames().begin(), FileNames().end());
    const test::CommandResult theirs = test::RunCommand(command);
    ASSERT_EQ(theirs.exitCode, 0);
    EXPECT_EQ(ours, theirs.output);
    // sha256sum marks an escaped line with a leading backslash.
    for (const std::string& name : FileNames()) {
        // Finds the line by its digest, not its name, because an escaped name is spelled
        // differently in the output.
        const std::size_t at = theirs.output.find(ToHex(test::Sha256Of(test::ReadFile(name))));
        ASSERT_NE(at, std::string::npos);
        // The byte before the digest is a backslash on an escaped line and the previous line's LF
        // on a plain one. The first line's digest may start at 0, where there is no byte before
        // it, hence the check on at.
        EXPECT_EQ(ChecksumNameNeedsEscape(name), at > 0 && theirs.output[at - 1] == '\\') << name;
    }
}

TEST_F(ChecksumFileTest, Sha256sumChecksOurTextAndNoticesADamagedFile)
{
    test::WriteFile("set.sha256", WriteFilesAndOurText());
    // Without --strict, sha256sum would only warn about a malformed line and could still exit with
    // 0.
    EXPECT_EQ(test::RunCommand({"sha256sum", "-c", "--strict", "--quiet", "set.sha256"}).exitCode, 0);

    std::string damaged = test::ReadFile("new\nline");
    // Flipping one bit keeps the length, so only the digest can reveal the change. This file is
    // the seventh name and has 106 bytes, so index 50 is inside it. Its name holds a line feed, so
    // the check also depends on the escaped name leading back to the right file.
    damaged[50] ^= 1;
    test::WriteFile("new\nline", damaged);
    EXPECT_EQ(test::RunCommand({"sha256sum", "-c", "--strict", "--quiet", "set.sha256"}).exitCode, 1);
}

// Every form sha256sum writes: plain, binary, tagged, NUL-ended (names raw), and names given as ./NAME.
TEST_F(ChecksumFileTest, ReaderReturnsSha256sumsOwnLinesInOrderUnescaped)
{
    // Only the files are wanted here; the text to scan comes from sha256sum itself.
    WriteFilesAndOurText();
    // The last row is no option: "./" stands for putting that prefix before each name, and the
    // loop keeps it out of the option list.
    const std::vector<std::vector<std::string>> forms = {{}, {"-b"}, {"--tag"}, {"-z"}, {"--tag", "-z"}, {"./"}};
    for (const std::vector<std::string>& form : forms) {
        const bool dotSlash = form == std::vector<std::string>{"./"};
        std::vector<std::string> command = {"sha256sum"};
        if (!dotSlash)
            command.insert(command.end(), form.begin(), form.end());
        command.push_back("--");
        for (const std::string& name : FileNames())
            command.push_back(dotSlash ? "./" + name : name);
        // With -z the names are raw, so the record for "new\nline" has an LF inside it. A reader
        // that split such a file at LF would cut that record in two.
        const auto [entries, fault] = scan(test::RunCommand(command).output);
        SCOPED_TRACE(command[1]);
        ASSERT_FALSE(fault) << static_cast<int>(fault->kind) << " line " << fault->line;
        ASSERT_EQ(entries.size(), FileNames().size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].name, FileNames()[i]); // unescaped: never the escaped spelling
            // Numbers count from 1 and go by record, so a raw LF inside a NUL-ended name must not
            // advance them.
            EXPECT_EQ(entries[i].line, i + 1);
            EXPECT_EQ(entries[i].digest, test::Sha256Of(test::ReadFile(FileNames()[i])));
        }
    }
}

// Text that sha256sum -c reads, and the one line it yields.
struct Accepted {
    const char* what;
    std::string text;
    std::string name;
    bool binary;
    std::size_t line;
};

TEST_F(ScanChecksumFileTest, ReadsTheFormsSha256sumChecks)
{
    std::string upper = kDigestA;
    // Only a to f are shifted, for example 'c' to 'C'; decimal digits stay as they are.
    for (char& c : upper)
        c = static_cast<char>(c >= 'a' && c <= 'f' ? c - 'a' + 'A' : c);
    // After the digest comes one blank or tab, then an optional marker, a blank or '*', and the
    // rest is the name. So of three blanks the third belongs to the name, and in "  *x" the star
    // does too. A tagged name runs to the last ')' before the '=', which makes "(a) = (b))" the
    // name "a) = (b)". The NUL is appended as a std::string because a literal converted from a
    // char pointer would end at it.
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
        {"one blank", kDigestA + " x\n", "x", false, 1},
        {"one blank, a name starting with a dash", kDigestA + " -x\n", "-x", false, 1},
        {"tab alone", kDigestA + "\tx\n", "x", false, 1},
        {"tab then the binary marker", kDigestA + "\t*x\n", "x", true, 1},
        {"tagged", "SHA256 (x) = " + kDigestA + "\n", "x", false, 1},
        {"tagged, upper-case digest, CR LF", "SHA256 (x) = " + upper + "\r\n", "x", false, 1},
        {"tagged without blanks", "SHA256(x)=" + kDigestA + "\n", "x", false, 1},
        {"tagged name holding parentheses", "SHA256 (a) = (b)) = " + kDigestA + "\n", "a) = (b)", false, 1},
        {"tagged and escaped", "\\SHA256 (a\\\\b\\n) = " + kDigestA + "\n", "a\\b\n", false, 1},
        {"name in the folder itself", kDigestA + "  ./x\n", "x", false, 1},
        {"tagged name in the folder itself", "SHA256 (././x) = " + kDigestA + "\n", "x", false, 1},
        {"NUL-ended record", kDigestA + "  x" + std::string(1, '\0'), "x", false, 1},
        {"NUL-ended tagged record", "SHA256 (x) = " + kDigestA + std::string(1, '\0'), "x", false, 1},
    };
    for (const Accepted& c : cases) {
        const auto [entries, fault] = scan(c.text);
        ASSERT_FALSE(fault) << c.what;
        ASSERT_EQ(entries.size(), 1u) << c.what;
        const ChecksumEntry& entry = entries[0];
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
    // 0 where the fault belongs to no single line, as when the file holds no entry at all.
    std::size_t line;
};

// A name given twice is for the visitor to judge: SetChecksumLines refuses two digests for one file.
TEST_F(ScanChecksumFileTest, RefusesWithTheKindAndLineOfTheFirstFault)
{
    const std::string good = kDigestA + "  good\n";
    const Refused cases[] = {
        {"empty file", "", Kind::NoLines, 0},
        {"only blank and comment lines", "\n# nothing\n\n", Kind::NoLines, 0},
        {"63 digits", kDigestA.substr(1) + "  x\n", Kind::BadDigest, 1},
        {"65 digits", kDigestA + "0  x\n", Kind::BadDigest, 1},
        {"a letter past f", "g" + kDigestA.substr(1) + "  x\n", Kind::BadDigest, 1},
        {"digest of another algorithm", std::string(32, 'a') + "  x\n", Kind::BadDigest, 1},
        {"tagged with another algorithm", "SHA1 (x) = " + kDigestA.substr(0, 40) + "\n", Kind::BadDigest, 1},
        {"tagged, digest too short", "SHA256 (x) = " + kDigestA.substr(1) + "\n", Kind::BadDigest, 1},
        {"tagged without its '='", "SHA256 (x) " + kDigestA + "\n", Kind::NoSeparator, 1},
        {"tagged without its ')'", "SHA256 (x = " + kDigestA + "\n", Kind::NoSeparator, 1},
        {"tagged without a name", "SHA256 () = " + kDigestA + "\n", Kind::NoName, 1},
        {"tagged without '('", "SHA256 x) = " + kDigestA + "\n", Kind::BadDigest, 1},
        {"blanks only", "   \n", Kind::BadDigest, 1},
        {"indented comment", "  # note\n" + good, Kind::BadDigest, 1},
        {"no blank", kDigestA + "x\n", Kind::NoSeparator, 1},
        {"only the folder for a name", kDigestA + "  ./\n", Kind::NoName, 1},
        {"digest alone", kDigestA + "\n", Kind::NoSeparator, 1},
        {"no name", kDigestA + "  \n", Kind::NoName, 1},
        {"no name after the binary marker", kDigestA + " *\r\n", Kind::NoName, 1},
        {"unknown escape", "\\" + kDigestA + "  a\\tb\n", Kind::BadEscape, 1},
        {"lone backslash at the end", "\\" + kDigestA + "  ab\\\n", Kind::BadEscape, 1},
        {"NUL in a line", good + kDigestA + "  a" + std::string(1, '\0') + "b\n", Kind::NulByte, 2},
        {"NUL records, a fault in the second", kDigestA + "  a" + std::string(1, '\0') + kDigestA + std::string(1, '\0'),
         Kind::NoSeparator, 2},
        {"fault after good lines", good + "# note\n" + kDigestA + "  \n", Kind::NoName, 3},
    };
    for (const Refused& c : cases) {
        const auto [entries, fault] = scan(c.text);
        ASSERT_TRUE(fault) << c.what;
        EXPECT_EQ(fault->kind, c.kind) << c.what;
        EXPECT_EQ(fault->line, c.line) << c.what;
    }
}

// Longer than one read, from a descriptor whose offset a caller is using for something else.
TEST_F(ScanChecksumFileTest, ReadsAWholeLongFileInOrderAndLeavesTheOffsetAlone)
{
    // Each line takes 75 bytes plus the digits of its number, about 236 kB in all, so lines are
    // bound to straddle the reads.
    std::string text;
    for (int n = 1; n <= 3000; ++n)
        text += ChecksumLine(test::Sha256Of(std::to_string(n)), "big.bin." + std::to_string(n));
    test::WriteFile("big.sha256", text);
    const int fd = ::open("big.sha256", O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::lseek(fd, 17, SEEK_SET), 17);
    std::vector<ChecksumEntry> seen;
    const std::optional<ChecksumFileError> fault =
        ScanChecksumFile(fd, Sha256Algorithm(), ChecksumFileLineLimit(3000), [&](const ChecksumEntry& entry) {
            seen.push_back(entry);
            return std::optional<ChecksumFileError>{};
        });
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 17);
    ::close(fd);
    ASSERT_FALSE(fault);
    ASSERT_EQ(seen.size(), 3000u);
    EXPECT_EQ(seen.back().name, "big.bin.3000");
    EXPECT_EQ(seen[2998].digest, test::Sha256Of("2999"));
    EXPECT_EQ(seen[2998].line, 2999u);
}

TEST_F(ScanChecksumFileTest, LinesAreBoundedInLengthAndNumber)
{
    // The longest line a set can have: tagged, escaped, in the folder itself, every byte of a 255-byte name a
    // backslash, CR LF.
    const std::string longest = "\\SHA256 (./" + std::string(510, '\\') + ") = " + ToHex(test::Sha256Of("")) + "\r\n";
    // The limit counts the line end too. If it were lower, a legitimate line would be refused; if
    // higher, the case one byte too long below would no longer be over it.
    ASSERT_EQ(longest.size(), LongestChecksumLine(Sha256Algorithm()));
    const std::string good = ChecksumLine(test::Sha256Of(""), "x.001");
    struct Case {
        const char* label;
        std::string text;
        std::uint64_t mostLines;
        // Empty when the text must be accepted; faultLine is then not looked at.
        std::optional<Kind> fault;
        std::size_t faultLine;
    };
    const Case cases[] = {
        {"three longest lines", longest + longest + longest, 3, std::nullopt, 0},
        {"the last line without its end", good + good.substr(0, good.size() - 1), 2, std::nullopt, 0},
        {"a line one byte too long", good + "#" + longest, 3, Kind::LineTooLong, 2},
        {"a megabyte without a line end", std::string(1 << 20, 'a'), 3, Kind::LineTooLong, 1},
        {"one line too many", good + "\n" + good, 2, Kind::TooManyLines, 3},
        {"comments count as lines", "#\n#\n#\n", 2, Kind::TooManyLines, 3},
        {"only comments", "# nothing\n\n", 5, Kind::NoLines, 0},
        {"a malformed line stops the scan", good + "zz  x.002\n" + good, 5, Kind::BadDigest, 2},
    };
    for (const Case& c : cases) {
        const auto [seen, fault] = scan(c.text, c.mostLines);
        // Stops the test on a mismatch, so that inside the branch below both optionals are known
        // to hold a value.
        ASSERT_EQ(fault.has_value(), c.fault.has_value()) << c.label;
        if (fault) {
            EXPECT_EQ(fault->kind, *c.fault) << c.label;
            EXPECT_EQ(fault->line, c.faultLine) << c.label;
        }
    }
}

TEST_F(ScanChecksumFileTest, TheVisitorsFaultEndsTheScan)
{
    const std::string text = ChecksumLine(test::Sha256Of("a"), "a") + ChecksumLine(test::Sha256Of("b"), "b") +
                             ChecksumLine(test::Sha256Of("c"), "c");
    test::WriteFile("v.sha256", text);
    const int fd = ::open("v.sha256", O_RDONLY);
    ASSERT_GE(fd, 0);
    int visits = 0;
    // The visitor refuses the second of three entries. Two visits then prove that "c" was never
    // offered, and the kind shows that the visitor's own fault is what the scan returns.
    const std::optional<ChecksumFileError> fault = ScanChecksumFile(fd, Sha256Algorithm(), 10, [&](const ChecksumEntry& entry) {
        ++visits;
        return entry.name == "b" ? std::optional(ChecksumFileError{Kind::ConflictingLine, entry.line, 1, 0})
                                 : std::nullopt;
    });
    ::close(fd);
    EXPECT_EQ(visits, 2);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->kind, Kind::ConflictingLine);
}

TEST_F(ScanChecksumFileTest, ADescriptorThatCannotBeReadGivesItsError)
{
    const auto ignore = [](const ChecksumEntry&) { return std::optional<ChecksumFileError>{}; };
    // A directory can be opened for reading, but reading bytes from it fails with EISDIR, so the
    // error arises inside the scan and not at the open.
    const int directory = ::open(".", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(directory, 0);
    const std::optional<ChecksumFileError> fromDirectory = ScanChecksumFile(directory, Sha256Algorithm(), 1000, ignore);
    ::close(directory);
    ASSERT_TRUE(fromDirectory);
    EXPECT_EQ(fromDirectory->kind, Kind::CannotRead);
    EXPECT_EQ(fromDirectory->errorCode, EISDIR);

    // The number is reused after its close, with no descriptor opened in between, so it refers to
    // nothing and the read gives EBADF.
    const std::optional<ChecksumFileError> fromClosed = ScanChecksumFile(directory, Sha256Algorithm(), 1000, ignore);
    ASSERT_TRUE(fromClosed);
    EXPECT_EQ(fromClosed->errorCode, EBADF);
}

} // namespace
} // namespace pelk
