/*
 * Checks how the arguments of pelk-cli become an action, a command and its options, and which
 * one-line problem a bad command line yields. The parser tests go through Parse, which supplies
 * the program name, and share a fixture that fixes the message language, because problems are
 * compared word for word. A parameterized suite covers the refusals, and further tests look for
 * key phrases in the help text. The last test is separate from parsing: it turns run outcomes into
 * the error line and the exit status.
 */
#include <cerrno>
#include <vector>

#include <gtest/gtest.h>

#include "cli/command_line.h"
#include "cli/outcome.h"
#include "cli/texts.h"

namespace pelk::cli {
namespace {

using Action = ParsedCommandLine::Action;

// Takes the arguments as a user types them after the program name and puts that name at index 0,
// where argv has it. The pointer array dies when this returns, so the result must not refer to it;
// the strings themselves are literals and live on.
ParsedCommandLine Parse(std::vector<const char*> arguments)
{
    arguments.insert(arguments.begin(), "pelk-cli");
    return ParseCommandLine(static_cast<int>(arguments.size()), arguments.data());
}

// Each case runs in English; the message table follows the current language.
class CommandLineTest : public ::testing::Test {
protected:
    // The language is process-wide state, so it is set before each test instead of relying on the
    // environment or on what an earlier test left behind.
    void SetUp() override { SetCurrentLanguage(Language::English); }
    void TearDown() override { SetCurrentLanguage(LanguageFromEnvironment()); }
};

TEST_F(CommandLineTest, ReadsEveryOptionOfDivide)
{
    const ParsedCommandLine parsed =
        Parse({"divide", "-b", "100M", "-C", "out", "--batch", "--checksum", "--no-sync", "-q", "video.mkv"});
    // ASSERT stops here when parsing fails, printing the problem, since the options below mean
    // nothing without Action::Run.
    ASSERT_EQ(parsed.action, Action::Run) << parsed.problem;
    const Options& options = parsed.options;
    EXPECT_EQ(options.command, Command::Divide);
    EXPECT_EQ(options.file, "video.mkv");
    // A plain M is a power of 1024: 100 * 1024 * 1024 = 104857600.
    EXPECT_EQ(options.pieceSize, 104857600u);
    // Size and count exclude each other, so giving -b leaves the count unset rather than zero.
    EXPECT_FALSE(options.pieceCount);
    EXPECT_EQ(options.directory, "out");
    EXPECT_TRUE(options.batch && options.checksum && options.noSync && options.quiet);
}

// The checksum file is written unless --no-checksum says otherwise; --checksum is the default said aloud,
// and of the two the last one given counts.
TEST_F(CommandLineTest, TheChecksumFileIsOnUnlessTurnedOff)
{
    struct Case {
        std::vector<const char*> arguments;
        bool checksum;
    };
    for (const auto& [arguments, checksum] : std::vector<Case>{
             {{"divide", "r.doc"}, true},
             {{"divide", "--checksum", "r.doc"}, true},
             {{"divide", "--no-checksum", "r.doc"}, false},
             {{"divide", "r.doc", "--no-checksum"}, false},
             {{"divide", "--checksum", "--no-checksum", "r.doc"}, false},
             {{"divide", "--no-checksum", "--checksum", "r.doc"}, true},
             {{"divide", "-b", "1M", "--no-checksum", "-", "r.doc"}, false}}) {
        const ParsedCommandLine parsed = Parse(arguments);
        ASSERT_EQ(parsed.action, Action::Run) << parsed.problem;
        EXPECT_EQ(parsed.options.checksum, checksum) << testing::PrintToString(arguments);
    }
    // Options belong to a command: what divide accepts is unknown to recombine, and the message is
    // the same as for a misspelt option.
    EXPECT_EQ(Parse({"recombine", "--no-checksum", "r.PLK"}).problem, "unknown option '--no-checksum'");
}

TEST_F(CommandLineTest, TakesTheUsualSpellings)
{
    // The value may follow an equals sign, stick to the short option, come as the next argument or
    // end a group such as -qb, and options may follow the file name. With both -b 1M and --size
    // 1.44M the later one wins. The expected 1440000 also shows that 1.44M is a fixed list size,
    // because 1.44 * 1048576 would give 1509949.44 bytes.
    for (const auto& arguments : std::vector<std::vector<const char*>>{
             {"divide", "--size=1.44M", "r.doc"}, {"divide", "-b1.44M", "r.doc"}, {"divide", "r.doc", "-b", "1.44M"},
             {"divide", "-b", "1M", "--size", "1.44M", "r.doc"}, {"divide", "-qb", "1.44M", "r.doc"}}) {
        const ParsedCommandLine parsed = Parse(arguments);
        ASSERT_EQ(parsed.action, Action::Run) << parsed.problem;
        EXPECT_EQ(parsed.options.pieceSize, 1440000u) << arguments[1];
    }
    // After a double dash, an argument that starts with a dash is a file name and not a group of
    // short options.
    const ParsedCommandLine dashed = Parse({"divide", "--", "-report.doc"});
    ASSERT_EQ(dashed.action, Action::Run) << dashed.problem;
    EXPECT_EQ(dashed.options.file, "-report.doc");
    const ParsedCommandLine counted = Parse({"divide", "-n", "3", "r.doc"});
    EXPECT_EQ(counted.options.pieceCount, 3u);
    const ParsedCommandLine joined = Parse({"recombine", "-C", "out", "--no-sync", "../j/r.PLK"});
    EXPECT_EQ(joined.options.command, Command::Recombine);
    EXPECT_EQ(joined.options.directory, "out");
    EXPECT_EQ(Parse({"verify", "r.001"}).options.command, Command::Verify);
    EXPECT_EQ(Parse({"checksum", "r.PLK"}).options.command, Command::Checksum);
}

TEST_F(CommandLineTest, HelpAndVersion)
{
    EXPECT_EQ(Parse({"--help"}).action, Action::ShowHelp);
    // Help asked for without a command leaves the command at None, which is also the value
    // HelpText takes for the general help.
    EXPECT_EQ(Parse({"-h"}).options.command, Command::None);
    EXPECT_EQ(Parse({"-V"}).action, Action::ShowVersion);
    EXPECT_EQ(Parse({"--version"}).action, Action::ShowVersion);
    for (const auto& [name, command] : {std::pair{"divide", Command::Divide}, std::pair{"recombine", Command::Recombine},
                                        std::pair{"verify", Command::Verify}, std::pair{"checksum", Command::Checksum}}) {
        const ParsedCommandLine parsed = Parse({name, "--help"});
        EXPECT_EQ(parsed.action, Action::ShowHelp) << name;
        EXPECT_EQ(parsed.options.command, command) << name;
        // Help still wins when an operand comes before it, and it keeps the command so that the
        // matching page can be shown.
        EXPECT_EQ(Parse({name, "x", "-h"}).options.command, command) << name;
    }
}

// One refused command line. The name becomes part of the test's name, so it must be unique within
// the suite and made of letters, digits or underscores.
struct ProblemCase {
    const char* name;
    std::vector<const char*> arguments;
    const char* problem;
};

// Inherits the English set-up from CommandLineTest. That class is already a googletest fixture, so
// the parameter is added through WithParamInterface; TestWithParam would bring in a second Test
// base.
class UsageProblemTest : public CommandLineTest, public ::testing::WithParamInterface<ProblemCase> {};

TEST_P(UsageProblemTest, NamesTheProblemInOneLine)
{
    const ParsedCommandLine parsed = Parse(GetParam().arguments);
    EXPECT_EQ(parsed.action, Action::UsageError);
    // The whole text is compared, so any rewording of a message has to be made in the table below
    // too.
    EXPECT_EQ(parsed.problem, GetParam().problem);
}

// The quoted argument is the offending one, but a missing value is reported under the long option
// name even when the short one was typed: -C gives '--directory'. The sizes fail for different
// reasons. 1.3K is 1331.2 bytes, and 1.44m is 1509949.44 bytes but gets a hint because it differs
// from a list size only in case. 4294967296 is one byte above the largest piece.
INSTANTIATE_TEST_SUITE_P(
    Problems, UsageProblemTest,
    ::testing::Values(
        ProblemCase{"Nothing", {}, "no command given (divide, recombine, verify, checksum, protect or repair)"},
        ProblemCase{"UnknownCommand", {"frobnicate", "x"}, "unknown command 'frobnicate'"},
        ProblemCase{"OptionBeforeCommand", {"--quiet", "divide", "x"}, "unknown option '--quiet'"},
        ProblemCase{"UnknownOption", {"divide", "--bogus", "x"}, "unknown option '--bogus'"},
        ProblemCase{"OptionOfAnotherCommand", {"recombine", "--batch", "x.PLK"}, "unknown option '--batch'"},
        ProblemCase{"TwoFiles", {"divide", "a", "b"}, "unexpected argument 'b'"},
        ProblemCase{"NoSource", {"divide", "-q"}, "no source file named"},
        ProblemCase{"NoInfoFile", {"recombine"}, "no info file or first piece named"},
        ProblemCase{"VerifyWithoutFile", {"verify"}, "no info file or first piece named"},
        ProblemCase{"SizeWithoutValue", {"divide", "x", "--size"}, "option '--size' needs a value"},
        ProblemCase{"DirectoryWithoutValue", {"recombine", "x.PLK", "-C"}, "option '--directory' needs a value"},
        ProblemCase{"SizeAndNumber", {"divide", "-b", "1M", "-n", "3", "x"}, "--size and --number cannot be given together"},
        ProblemCase{"BadSize", {"divide", "-b", "1.3K", "x"}, "invalid piece size '1.3K': not a whole number of bytes"},
        ProblemCase{"ListSizeInLowerCase", {"divide", "-b", "1.44m", "x"},
                    "invalid piece size '1.44m': not a whole number of bytes; the window's size is written 1.44M"},
        ProblemCase{"ZeroSize", {"divide", "-b", "0", "x"}, "invalid piece size '0': a piece holds at least 1 byte"},
        ProblemCase{"SizeTooLarge", {"divide", "--size=4294967296", "x"},
                    "invalid piece size '4294967296': larger than 4294967295 bytes (fat32), the largest piece"},
        ProblemCase{"BadCount", {"divide", "-n", "three", "x"}, "invalid piece count 'three': not a whole number"},
        ProblemCase{"ZeroCount", {"divide", "-n", "0", "x"},
                    "invalid piece count '0': a file divides into at least 1 piece"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(CommandLineTest, ProblemsAndHelpInJapanese)
{
    // Overrides the English chosen by SetUp; TearDown puts the environment's language back even if
    // an expectation fails.
    SetCurrentLanguage(Language::Japanese);
    EXPECT_EQ(Parse({"divide", "--bogus", "x"}).problem, "不明なオプション '--bogus'");
    EXPECT_EQ(TryHelpText(), "'pelk-cli --help' を参照してください。");
    EXPECT_NE(HelpText(Command::None).find("使い方: pelk-cli divide"), std::string::npos);
    EXPECT_NE(HelpText(Command::Divide).find("720K = 720,000"), std::string::npos);
    // Switching back within the same test shows that the texts are looked up at each call and not
    // kept from the first one.
    SetCurrentLanguage(Language::English);
    EXPECT_NE(HelpText(Command::None).find("Usage: pelk-cli divide"), std::string::npos);
}

TEST_F(CommandLineTest, HelpStatesTheSizeRulesWithAnExampleOfEachFeature)
{
    const std::string help = HelpText(Command::None);
    // These pairs tell the three readings of a unit apart: K counts 1024, KB counts 1000, and the
    // list sizes 1.44M, 1.25M and 720K are decimal although they carry a plain letter.
    for (const char* rule : {"100K = 102,400", "100KB = 100,000", "1.5M = 1,572,864", "1.44M = 1,440,000",
                             "1.25M = 1,250,000", "720K = 720,000", "fat32 = 4,294,967,295"})
        EXPECT_NE(help.find(rule), std::string::npos) << rule;
    for (const char* example : {"divide -b 100M", "divide -n 3", "-b fat32 -C", "--batch --no-checksum",
                                "recombine report.PLK", "recombine -C out", "recombine movie.mkv.001",
                                "verify report.PLK", "checksum report.PLK"})
        EXPECT_NE(help.find(example), std::string::npos) << example;
}

// The outcomes are built by position: success, message, the file with its system error number, and
// the signal that interrupted the run. Success gives an empty line and status 0 even though it
// carries a message. An ordinary failure gives 1, and a signal gives 128 plus its number, so 2
// becomes 130 and 15 becomes 143.
TEST(OutcomeTest, LineAndExitStatus)
{
    struct Case {
        RunOutcome outcome;
        const char* line;
        int status;
    };
    // The file name and the system's error text are appended only when present; an error number of
    // 0 adds nothing. In the last case the file name holds an escape byte, which must come out as
    // the four visible characters \033, so that printing the line cannot clear the user's screen.
    const Case cases[] = {
        {{true, "finished", {}, 0}, "", 0},
        {{false, "piece not found", {"report.003", 0}, 0}, "pelk-cli: piece not found: report.003", 1},
        {{false, "no such file", {"missing.doc", 0}, 0}, "pelk-cli: no such file: missing.doc", 1},
        {{false, "cannot write", {"report.002", ENOSPC}, 0},
         "pelk-cli: cannot write: report.002: No space left on device", 1},
        {{false, "interrupted", {"report.002", 0}, 2}, "pelk-cli: interrupted: report.002", 130},
        {{false, "interrupted", {}, 15}, "pelk-cli: interrupted", 143},
        {{false, "the piece is damaged", {"x\x1b[2J.001", EIO}, 0},
         "pelk-cli: the piece is damaged: x\\033[2J.001: Input/output error", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OutcomeLine(c.outcome), c.line);
        EXPECT_EQ(ExitStatus(c.outcome), c.status) << c.line;
    }
}

} // namespace
} // namespace pelk::cli
