#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/divide/division.h"
#include "engine/set/split_path.h"
#include "platform/interruption.h"
#include "support/labelled_cases.h"
#include "support/recording_sinks.h"
#include "support/temp_dir.h"

namespace pelk {
namespace {

using test::PrintTo;

using test::Exists;
using test::FileSize;
using test::PatternBytes;
using test::ReadFile;
using test::RecordingSinks;
using test::WriteFile;

constexpr std::uint32_t kFloppy = 1440000;
const test::Times kSourceTimes{1000000000, 1200000000};

class DivisionTest : public test::TempDirTest {
protected:
    // Divides `source` (base name from its path, as the window and the command line derive it).
    void divide(const std::string& source, std::uint32_t pieceSize, bool makeBatch = false)
    {
        Divide(source, SplitPath(source).name, pieceSize, makeBatch, recorder.sinks());
    }
    // On this thread only: for a fault made at a moment of the run, which writers ahead would have passed.
    void divideOnOneThread(const std::string& source, std::uint32_t pieceSize)
    {
        DivisionRequest request;
        request.sourcePath = source;
        request.baseName = SplitPath(source).name;
        request.pieceSize = pieceSize;
        request.workers = 1;
        Divide(request, recorder.sinks());
    }

    std::string makeSource(const std::string& name, std::size_t size)
    {
        const std::string content = PatternBytes(size);
        WriteFile(name, content);
        test::SetFileTimes(name, kSourceTimes);
        return content;
    }

    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    RecordingSinks recorder;
};

std::vector<std::string> Positions(std::int64_t from, std::int64_t to)
{
    std::vector<std::string> events;
    for (std::int64_t i = from; i <= to; ++i)
        events.push_back("piece.pos:" + std::to_string(i));
    return events;
}

TEST_F(DivisionTest, ThreePiecesReportEveryPassAndEndFinished)
{
    const std::string content = makeSource("report.doc", 3000000);
    divide("report.doc", kFloppy);
    // Times first: reading a file moves its access time.
    for (const char* piece : {"report.001", "report.002", "report.003"})
        EXPECT_EQ(test::FileTimesOf(piece), kSourceTimes) << piece;

    const auto status = recorder.statusTexts();
    ASSERT_EQ(status.size(), 6u);
    EXPECT_EQ(status[0], "");
    EXPECT_EQ(status[1].rfind("drive space ", 0), 0u);
    EXPECT_EQ(status[1].find_first_not_of("0123456789", 12), std::string::npos) << status[1];
    EXPECT_EQ(std::vector(status.begin() + 2, status.end()),
              (std::vector<std::string>{"report.001", "report.002", "report.003", "finished"}));

    EXPECT_EQ(recorder.eventsOf("total"), (std::vector<std::string>{"total.range:3", "total.pos:0", "total.pos:2",
                                                                    "total.pos:3", "total.pos:4"}));
    EXPECT_EQ(recorder.eventsOf("piece.range"),
              (std::vector<std::string>{"piece.range:24", "piece.range:24", "piece.range:2"}));
    std::vector<std::string> passes = Positions(0, 24);
    for (const auto& more : {Positions(0, 24), Positions(0, 2)})
        passes.insert(passes.end(), more.begin(), more.end());
    EXPECT_EQ(recorder.eventsOf("piece.pos"), passes);

    EXPECT_EQ(ReadFile("report.001"), content.substr(0, kFloppy));
    EXPECT_EQ(ReadFile("report.002"), content.substr(kFloppy, kFloppy));
    EXPECT_EQ(ReadFile("report.003"), content.substr(2 * kFloppy));
    EXPECT_EQ(ReadFile("report.PLK"), "report.doc\r\n3\r\n");
    EXPECT_FALSE(Exists("report.BAT"));
}

struct ProgressCase {
    const char* label;
    std::size_t sourceSize;
    std::uint32_t pieceSize;
    std::vector<std::string> total;
    std::vector<std::string> pieceRanges;
};

class DivisionProgressTest : public DivisionTest, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(DivisionProgressTest, BarsFollowThePieces)
{
    makeSource("data.bin", GetParam().sourceSize);
    divide("data.bin", GetParam().pieceSize);
    EXPECT_EQ(recorder.lastStatus(), "finished");
    EXPECT_EQ(recorder.eventsOf("total"), GetParam().total);
    EXPECT_EQ(recorder.eventsOf("piece.range"), GetParam().pieceRanges);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, DivisionProgressTest,
    ::testing::Values(
        // Full exactly after the last piece.
        ProgressCase{"two_pieces_with_rests", 2500000, 1250000,
                     {"total.range:3", "total.pos:0", "total.pos:2", "total.pos:3"},
                     {"piece.range:20", "piece.range:20"}},
        ProgressCase{"source_equals_piece_size", kFloppy, kFloppy,
                     {"total.range:2", "total.pos:0", "total.pos:2"}, {"piece.range:24"}},
        ProgressCase{"last_piece_of_59999_bytes", kFloppy + 59999, kFloppy,
                     {"total.range:2", "total.pos:0", "total.pos:2", "total.pos:3"},
                     {"piece.range:24", "piece.range:0"}},
        ProgressCase{"pieces_of_720k", 720000 * 2, 720000,
                     {"total.range:3", "total.pos:0", "total.pos:2", "total.pos:3"},
                     {"piece.range:12", "piece.range:12"}}),
    test::CaseLabel());

TEST_F(DivisionTest, TotalRangeTravelsAsItsLow16Bits)
{
    makeSource("data.bin", 70000);
    divide("data.bin", 1);
    EXPECT_EQ(recorder.lastStatus(), "finished");
    const auto total = recorder.eventsOf("total");
    EXPECT_EQ(total.front(), "total.range:" + std::to_string(70001 & 0xFFFF));
    EXPECT_EQ(total.back(), "total.pos:70001");
    EXPECT_EQ(ReadFile("data.PLK"), "data.bin\r\n70000\r\n");
}

TEST_F(DivisionTest, OneBytePiecesRunPastThreeDigits)
{
    const std::string content = makeSource("data.bin", 2500);
    divide("data.bin", 1, true);
    EXPECT_EQ(recorder.lastStatus(), "finished");
    EXPECT_EQ(ReadFile("data.999"), content.substr(998, 1));
    EXPECT_EQ(ReadFile("data.1000"), content.substr(999, 1));
    EXPECT_EQ(ReadFile("data.2500"), content.substr(2499, 1));
    EXPECT_FALSE(Exists("data.2501"));
    EXPECT_EQ(ReadFile("data.PLK"), "data.bin\r\n2500\r\n");
    EXPECT_NE(ReadFile("data.BAT").find("\"data.999\"+\"data.1000\"+\"data.1001\""), std::string::npos);
}

struct RefusalCase {
    const char* label;
    std::function<std::string()> prepare; // makes the case's files, returns the source path
    std::uint32_t pieceSize;
    bool makeBatch;
    std::string message;
};

class DivisionRefusalTest : public DivisionTest, public ::testing::WithParamInterface<RefusalCase> {};

// Each refusal shows its message after the emptied status line, touches no bar and writes nothing.
TEST_P(DivisionRefusalTest, RefusesBeforeWritingAnything)
{
    const std::string source = GetParam().prepare();
    const auto before = entries();
    const bool small = FileSize(source) < 1000000; // the 4 GiB case is sparse; reading it would be slow
    const std::string content = small ? ReadFile(source) : std::string();
    Divide(source, SplitPath(source).name, GetParam().pieceSize, GetParam().makeBatch, recorder.sinks());

    EXPECT_EQ(recorder.statusTexts().front(), "");
    EXPECT_EQ(recorder.lastStatus(), GetParam().message);
    EXPECT_TRUE(recorder.eventsOf("total").empty());
    EXPECT_TRUE(recorder.eventsOf("piece").empty());
    EXPECT_EQ(entries(), before);
    if (small) {
        EXPECT_EQ(ReadFile(source), content);
    }
}

std::function<std::string()> SourceOfSize(std::string name, std::size_t size)
{
    return [=] {
        WriteFile(name, PatternBytes(size));
        return name;
    };
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, DivisionRefusalTest,
    ::testing::Values(
        RefusalCase{"empty_path", [] { return std::string(); }, kFloppy, false, "file not specified"},
        RefusalCase{"missing_file", [] { return std::string("nothing.doc"); }, kFloppy, false,
                    "no such file existing"},
        RefusalCase{"directory", [] {
                        ::mkdir("folder.d", 0555);
                        return std::string("folder.d");
                    }, kFloppy, false, "You cannot specify a directory."},
        RefusalCase{"smaller_than_piece", SourceOfSize("a.bin", kFloppy - 1), kFloppy, false,
                    "1439999 smaller than dividing size"},
        RefusalCase{"empty_source", SourceOfSize("a.bin", 0), 1, false, "0 smaller than dividing size"},
        RefusalCase{"piece_size_zero", SourceOfSize("a.bin", 10), 0, false, "dividing size must be at least 1 byte"},
        RefusalCase{"four_gib", [] {
                        WriteFile("huge.bin", "");
                        EXPECT_EQ(::truncate("huge.bin", 4294967296LL), 0); // sparse: takes no disk space
                        return std::string("huge.bin");
                    }, 1, false, "Error:over divide file size"},
        RefusalCase{"source_is_its_first_piece", SourceOfSize("report.001", 10), 5, false,
                    "the file has a name its own pieces use"},
        RefusalCase{"source_is_a_later_piece", SourceOfSize("report.002", 10), 2, false,
                    "the file has a name its own pieces use"},
        RefusalCase{"source_is_its_info_file", SourceOfSize("report.PLK", 10), 5, false,
                    "the file has a name its own pieces use"},
        RefusalCase{"source_is_its_batch_file", SourceOfSize("report.BAT", 10), 5, true,
                    "the file has a name its own pieces use"},
        RefusalCase{"source_spelled_otherwise", [] {
                        WriteFile("report.001", "0123456789");
                        return std::string("./report.001");
                    }, 5, false, "the file has a name its own pieces use"},
        // Every name the run writes or removes, in any letter case, with or without a batch file.
        RefusalCase{"source_is_a_batch_file_it_removes", SourceOfSize("report.BAT", 10), 5, false, "the file has a name its own pieces use"},
        RefusalCase{"source_is_its_checksum_file", SourceOfSize("report.sha256", 10), 5, false, "the file has a name its own pieces use"},
        RefusalCase{"source_is_its_info_file_in_lower_case", SourceOfSize("report.plk", 10), 5, false, "the file has a name its own pieces use"},
        RefusalCase{"source_is_its_batch_file_in_mixed_case", SourceOfSize("report.Bat", 10), 5, true, "the file has a name its own pieces use"},
        RefusalCase{"source_is_an_older_sets_piece", [] {
                        WriteFile("report.PLK", "report.doc\r\n9\r\n");
                        WriteFile("report.007", "0123456789");
                        return std::string("report.007");
                    }, 5, false, "the file has a name its own pieces use"},
        // What the set must publish cannot be a folder: found before piece 1, not after the last.
        RefusalCase{"folder_under_a_piece_name", [] {
                        EXPECT_EQ(::mkdir("report.003", 0755), 0);
                        WriteFile("report.doc", PatternBytes(30));
                        return std::string("report.doc");
                    }, 10, true, "failed to divide file"},
        RefusalCase{"folder_under_the_info_file_name", [] {
                        EXPECT_EQ(::mkdir("report.PLK", 0755), 0);
                        WriteFile("report.doc", PatternBytes(30));
                        return std::string("report.doc");
                    }, 10, true, "failed to divide file"},
        RefusalCase{"folder_under_the_batch_file_name", [] {
                        EXPECT_EQ(::mkdir("report.BAT", 0755), 0);
                        WriteFile("report.doc", PatternBytes(30));
                        return std::string("report.doc");
                    }, 10, true, "failed to divide file"},
        RefusalCase{"hard_link_to_source_as_piece", [] {
                        ::mkdir("elsewhere", 0755);
                        WriteFile("elsewhere/x.doc", "0123456789");
                        EXPECT_EQ(::link("elsewhere/x.doc", "x.001"), 0);
                        return std::string("elsewhere/x.doc");
                    }, 5, false, "the file would be overwritten by its own pieces"},
        RefusalCase{"line_feed_in_name", SourceOfSize("a\nb.txt", 10), 5, false, "file name contains a line break"},
        RefusalCase{"quote_in_name_with_batch", SourceOfSize("a\"b.txt", 10), 5, true,
                    "file name cannot be used in a batch file"},
        RefusalCase{"colon_in_name_with_batch", SourceOfSize("ab:c.txt", 10), 5, true,
                    "file name cannot be used in a batch file"}),
    test::CaseLabel());

#ifndef _WIN32
// Sources that are no regular files: never opened, so none of them can make the run wait.
INSTANTIATE_TEST_SUITE_P(
    NotRegular, DivisionRefusalTest,
    ::testing::Values(
        RefusalCase{"fifo", [] {
                        EXPECT_EQ(::mkfifo("pipe.bin", 0600), 0); // opened, it would wait for a writer
                        return std::string("pipe.bin");
                    }, 5, false, "not a regular file"},
        RefusalCase{"kernel_file", [] { return std::string("/proc/version"); }, 5, false, "not a regular file"},
        RefusalCase{"device", [] { return std::string("/dev/null"); }, 5, false, "not a regular file"}),
    test::CaseLabel());
#endif

TEST_F(DivisionTest, NamesThatOnlyTheBatchFileRefusesDivideWithoutIt)
{
    makeSource("a\"b.txt", 10);
    divide("a\"b.txt", 5);
    EXPECT_EQ(recorder.lastStatus(), "finished");
    EXPECT_EQ(ReadFile("a\"b.PLK"), "a\"b.txt\r\n2\r\n");
}

// A batch file under the set's name that the run was not asked for goes: it would join other pieces. A
// piece no info file counted is not the set's and stays.
TEST_F(DivisionTest, BatchFileOnlyWhenAskedAndUncountedPiecesStay)
{
    makeSource("report.doc", 30);
    WriteFile("report.BAT", "earlier");
    WriteFile("report.009", "old piece");
    divide("report.doc", 10);
    EXPECT_EQ(recorder.lastStatus(), "finished");
    EXPECT_FALSE(Exists("report.BAT"));
    EXPECT_EQ(ReadFile("report.009"), "old piece");
    EXPECT_EQ(ReadFile("report.PLK"), "report.doc\r\n3\r\n");

    divide("report.doc", 10, true);
    EXPECT_EQ(ReadFile("report.BAT"), "copy /b \"report.001\"+\"report.002\"+\"report.003\" \"report.doc\"\r\n");
}

TEST_F(DivisionTest, SplitSetLandsInTheCurrentDirectoryNotBesideTheSource)
{
    ::mkdir("src", 0755);
    WriteFile("src/movie.avi", PatternBytes(25));
    divide(path("src/movie.avi"), 10);
    EXPECT_EQ(recorder.lastStatus(), "finished");
    EXPECT_EQ(FileSize("movie.003"), 5);
    EXPECT_EQ(ReadFile("movie.PLK"), "movie.avi\r\n3\r\n");
    EXPECT_FALSE(Exists("src/movie.001"));
}

TEST_F(DivisionTest, SymbolicLinkUnderAPieceNameIsReplacedNotWrittenThrough)
{
    makeSource("report.doc", 20);
    WriteFile("victim", "keep me");
    ASSERT_EQ(::symlink("victim", "report.001"), 0);
    divide("report.doc", 10);
    EXPECT_EQ(recorder.lastStatus(), "finished");
    EXPECT_EQ(ReadFile("victim"), "keep me");
    EXPECT_TRUE(test::IsRegularFile("report.001"));
    EXPECT_EQ(FileSize("report.001"), 10);
}

// A folder that takes a piece's name while the run goes fails it at publication, and nothing moves.
TEST_F(DivisionTest, FolderThatTakesAPieceNameDuringTheRunLeavesTheFolderAsItWas)
{
    makeSource("report.doc", 3000000);
    recorder.onStatus = [](const std::string& text) {
        if (text == "report.002") {
            EXPECT_EQ(::mkdir("report.003", 0755), 0);
        }
    };
    divide("report.doc", kFloppy, true);
    EXPECT_EQ(recorder.lastStatus(), "failed to divide file");
    EXPECT_EQ(entries(), (std::vector<std::string>{"report.003", "report.doc"}));
    EXPECT_TRUE(std::filesystem::is_empty("report.003"));
}

// A set must be joinable again: its info file's line 1 is read back with room for 253 bytes of name, and
// every name of the set must fit the file system.
TEST_F(DivisionTest, NamesTooLongForTheSetAreRefusedBeforeAnythingIsWritten)
{
    struct Case {
        std::size_t nameLength;
        const char* extension;
        bool refused;
    };
    for (const Case c : {Case{255, "", true}, Case{254, ".d", true}, Case{252, "", true}, Case{251, "", false}, Case{253, ".d", false},
                         Case{249, ".doc", false}}) {
        const std::string name = std::string(c.nameLength - std::strlen(c.extension), 'n') + c.extension;
        makeSource(name, 20);
        divide(name, 10);
        EXPECT_EQ(recorder.lastStatus(), c.refused ? "file name is too long for its pieces" : "finished") << c.nameLength;
        for (const auto& entry : std::filesystem::directory_iterator(dir()))
            std::filesystem::remove(entry.path());
    }
}

TEST_F(DivisionTest, FailedWriteLeavesNothingOfTheSet)
{
    const std::string content = makeSource("report.doc", 3000000);
    std::unique_ptr<test::FileSizeLimit> diskFull;
    recorder.onStatus = [&](const std::string& text) {
        if (text == "report.002")
            diskFull = std::make_unique<test::FileSizeLimit>(100000); // fails inside piece 2's second block
    };
    divideOnOneThread("report.doc", kFloppy);
    diskFull.reset();
    EXPECT_EQ(recorder.lastStatus(), "failed to divide file");
    EXPECT_EQ(entries(), std::vector<std::string>{"report.doc"});
    EXPECT_EQ(ReadFile("report.doc"), content);
}

TEST_F(DivisionTest, SourceShorterThanItsLookUpStopsWithoutUnreadBytes)
{
    makeSource("report.doc", 3000000);
    recorder.onStatus = [](const std::string& text) {
        if (text == "report.002") {
            ASSERT_EQ(::truncate("report.doc", kFloppy + 1000), 0);
        }
    };
    divide("report.doc", kFloppy);
    // Writers running ahead may have read every piece before the cut: then the change itself is caught.
    EXPECT_TRUE(recorder.lastStatus() == "failed to divide file" ||
                recorder.lastStatus() == "the file changed while it was divided")
        << recorder.lastStatus();
    for (const char* piece : {"report.001", "report.002", "report.003"}) {
        if (Exists(piece)) { // complete or absent, never short
            EXPECT_EQ(FileSize(piece), std::string_view(piece) == "report.003" ? 3000000 - 2 * kFloppy : kFloppy);
        }
    }
    EXPECT_FALSE(Exists("report.PLK"));
}

TEST_F(DivisionTest, SymbolicLinkToTheSourceAsAPieceNameIsReplaced)
{
    ::mkdir("elsewhere", 0755);
    WriteFile("elsewhere/x.doc", "0123456789");
    ASSERT_EQ(::symlink("elsewhere/x.doc", "x.001"), 0);
    divide("elsewhere/x.doc", 5);
    EXPECT_EQ(recorder.lastStatus(), "finished");
    EXPECT_EQ(ReadFile("elsewhere/x.doc"), "0123456789");
    EXPECT_EQ(ReadFile("x.001"), "01234");
}

TEST_F(DivisionTest, InterruptionLeavesTheOlderInfoFileAndNothingOfTheNewSet)
{
    makeSource("report.doc", 3000000);
    WriteFile("report.PLK", "report.doc\r\n9\r\n"); // an earlier division's info file
    platform::InstallInterruptHandlers();
    recorder.onStatus = [](const std::string& text) {
        if (text == "report.002")
            std::raise(SIGTERM);
    };
    divide("report.doc", kFloppy);
    platform::ClearInterruption();
    std::signal(SIGTERM, SIG_DFL);
    EXPECT_EQ(recorder.lastStatus(), "interrupted");
    EXPECT_EQ(entries(), (std::vector<std::string>{"report.PLK", "report.doc"}));
    EXPECT_EQ(ReadFile("report.PLK"), "report.doc\r\n9\r\n");
}

} // namespace
} // namespace pelk
