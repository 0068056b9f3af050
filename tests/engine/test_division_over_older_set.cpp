// A division over an older set of the same name: the folder ends holding the older set byte for byte or the
// new set alone, whatever stops the run.

#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/divide/division.h"
#include "engine/write/staging_folder.h"
#include "platform/interruption.h"
#include "support/labelled_cases.h"
#include "support/recording_sinks.h"
#include "support/temp_dir.h"

namespace pelk {
namespace {

using test::Exists;
using test::PatternBytes;
using test::PrintTo;
using test::ReadFile;
using test::WriteFile;

constexpr std::uint64_t kPiece = 1000000;

// Every entry of the folder with its bytes; a folder as "<folder>".
std::map<std::string, std::string> Snapshot()
{
    std::map<std::string, std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        entries[name] = entry.is_directory() ? "<folder>" : ReadFile(name);
    }
    return entries;
}

class OlderSetTest : public test::TempDirTest {
protected:
    MessageId divide(std::uint64_t pieceSize, bool makeBatch, bool checksum, unsigned workers = 0)
    {
        return divideShowingOn(recorder, pieceSize, makeBatch, checksum, workers);
    }
    MessageId divideShowingOn(test::RecordingSinks& sinks, std::uint64_t pieceSize, bool makeBatch, bool checksum,
                              unsigned workers = 0)
    {
        DivisionRequest request;
        request.sourcePath = "report.doc";
        request.baseName = "report";
        request.pieceSize = pieceSize;
        request.makeBatch = makeBatch;
        request.checksum = checksum;
        request.workers = workers;
        return Divide(request, sinks.sinks());
    }
    // An older set of five pieces with its batch and checksum files, then a newer source of three.
    void makeOlderSet()
    {
        WriteFile("report.doc", PatternBytes(5 * kPiece - 7, 1));
        test::RecordingSinks older;
        ASSERT_EQ(divideShowingOn(older, kPiece, true, true), MessageId::IDS_FINISHED);
        WriteFile("report.doc", PatternBytes(3 * kPiece - 3, 2));
    }

    test::RecordingSinks recorder;
};

struct FaultCase {
    const char* label;
    unsigned workers;
    // Arms the fault the moment piece 2 is shown; `limit` holds a file-size limit while the run goes.
    std::function<void(std::unique_ptr<test::FileSizeLimit>& limit)> atPiece2;
    MessageId outcome;
};

class OlderSetFaultTest : public OlderSetTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(OlderSetFaultTest, LeavesTheOlderSetByteForByte)
{
    makeOlderSet();
    auto before = Snapshot();
    before.erase("report.doc"); // a case edits it
    std::unique_ptr<test::FileSizeLimit> limit;
    platform::InstallInterruptHandlers();
    recorder.onStatus = [&](const std::string& text) {
        if (text == "report.002")
            GetParam().atPiece2(limit);
    };
    const MessageId outcome = divide(kPiece, false, false, GetParam().workers);
    limit.reset();
    platform::ClearInterruption();
    std::signal(SIGTERM, SIG_DFL);
    EXPECT_EQ(outcome, GetParam().outcome);
    auto after = Snapshot();
    after.erase("report.doc");
    EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, OlderSetFaultTest,
    ::testing::Values(
        FaultCase{"disk_full", 1, [](auto& limit) { limit = std::make_unique<test::FileSizeLimit>(100000); },
                  MessageId::IDS_DIVIDEERROR},
        FaultCase{"signal_on_one_thread", 1, [](auto&) { std::raise(SIGTERM); }, MessageId::IDS_INTERRUPTED},
        FaultCase{"signal_with_writers_ahead", 4, [](auto&) { std::raise(SIGTERM); }, MessageId::IDS_INTERRUPTED},
        FaultCase{"source_rewritten", 4,
                  [](auto&) {
                      std::FILE* source = std::fopen("report.doc", "r+b");
                      ASSERT_NE(source, nullptr);
                      std::fputs("edited", source);
                      std::fclose(source);
                  },
                  MessageId::IDS_SOURCECHANGED}),
    test::CaseLabel());

struct ShrinkCase {
    const char* label;
    bool makeBatch;
    bool checksum;
};

class ShrinkingTest : public OlderSetTest, public ::testing::WithParamInterface<ShrinkCase> {};

// Only the new set is left under the set's names: the older pieces above its count go, and so do the
// batch and checksum files the run did not make. A piece no info file counted is someone else's.
TEST_P(ShrinkingTest, LeavesOnlyTheNewSet)
{
    makeOlderSet();
    WriteFile("report.009", "not counted by any info file");
    ASSERT_EQ(divide(kPiece, GetParam().makeBatch, GetParam().checksum), MessageId::IDS_FINISHED);
    std::vector<std::string> expected{"report.001", "report.002", "report.003", "report.009", "report.PLK",
                                      "report.doc"};
    if (GetParam().makeBatch)
        expected.push_back("report.BAT");
    if (GetParam().checksum)
        expected.push_back("report.sha256");
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> names;
    for (const auto& [name, bytes] : Snapshot())
        names.push_back(name);
    EXPECT_EQ(names, expected);
    EXPECT_EQ(ReadFile("report.PLK"), "report.doc\r\n3\r\n");
    EXPECT_EQ(ReadFile("report.003"), PatternBytes(3 * kPiece - 3, 2).substr(2 * kPiece));
    if (GetParam().makeBatch) {
        EXPECT_EQ(ReadFile("report.BAT"), "copy /b \"report.001\"+\"report.002\"+\"report.003\" \"report.doc\"\r\n");
    }
    if (GetParam().checksum) {
        EXPECT_EQ(ReadFile("report.sha256").find("report.004"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, ShrinkingTest,
                         ::testing::Values(ShrinkCase{"pieces_only", false, false},
                                           ShrinkCase{"with_batch", true, false},
                                           ShrinkCase{"with_checksum", false, true},
                                           ShrinkCase{"with_both", true, true}),
                         test::CaseLabel());

// A checksum file a user made of other files (as `sha256sum r.doc > r.sha256` does) is never the set's.
TEST_F(OlderSetTest, ChecksumFileOfOtherFilesIsNeverRemovedOrReplaced)
{
    WriteFile("report.doc", PatternBytes(3 * kPiece));
    const std::string own = std::string(64, 'a') + "  report.doc\n";
    WriteFile("report.sha256", own);

    test::RecordingSinks plain;
    EXPECT_EQ(divideShowingOn(plain, kPiece, false, false), MessageId::IDS_FINISHED);
    EXPECT_EQ(ReadFile("report.sha256"), own);

    const auto before = Snapshot();
    EXPECT_EQ(divide(kPiece, false, true), MessageId::IDS_CHECKSUMNOTSET);
    EXPECT_EQ(recorder.lastStatus(), "report.sha256 is not a checksum file of these pieces");
    EXPECT_TRUE(recorder.eventsOf("piece").empty()); // refused before piece 1
    EXPECT_EQ(Snapshot(), before);
}

// A run that ends leaves no staging folder; one that a kill left is removed by the next run of the set.
TEST_F(OlderSetTest, NextRunRemovesWhatAKilledRunLeft)
{
    WriteFile("report.doc", PatternBytes(3 * kPiece));
    ASSERT_EQ(divide(kPiece, false, false), MessageId::IDS_FINISHED);
    std::string staging;
    for (const auto& [name, bytes] : Snapshot()) {
        EXPECT_FALSE(name.starts_with(".pelk-")) << name;
    }
    // What a killed run leaves: its staging folder with staged files in it.
    recorder.onStatus = [&](const std::string& text) {
        if (text != "report.002")
            return;
        for (const auto& entry : std::filesystem::directory_iterator(".")) {
            if (entry.path().filename().string().starts_with(".pelk-"))
                staging = entry.path().filename().string();
        }
    };
    ASSERT_EQ(divide(kPiece, false, false, 1), MessageId::IDS_FINISHED);
    ASSERT_FALSE(staging.empty());
    ASSERT_EQ(::mkdir(staging.c_str(), 0700), 0);
    WriteFile(staging + "/1", "staged by a killed run");
    // Pieces its writers made under names of their own, in folders of their own.
    for (const char* writer : {"/w0", "/w13"}) {
        ASSERT_EQ(::mkdir((staging + writer).c_str(), 0700), 0);
        WriteFile(staging + writer + "/p7", "named by a writer of a killed run");
    }
    ASSERT_EQ(divide(kPiece, false, false), MessageId::IDS_FINISHED);
    EXPECT_FALSE(Exists(staging));
}

// A folder this program never makes inside a staging folder is someone else's: it stays, and so does the
// staging folder around it, while the set is published.
TEST_F(OlderSetTest, FolderOfSomeoneElseInTheStagingFolderIsLeft)
{
    WriteFile("report.doc", PatternBytes(3 * kPiece));
    const std::string staging = ".pelk-0123456789abcdef"; // as a killed run leaves one
    for (const std::string& folder : {staging, staging + "/kept", staging + "/wx"}) {
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        WriteFile(folder + "/1", "not a staged file");
    }
    ASSERT_EQ(divide(kPiece, false, false), MessageId::IDS_FINISHED);
    EXPECT_EQ(ReadFile("report.003"), PatternBytes(3 * kPiece).substr(2 * kPiece));
    EXPECT_EQ(ReadFile(staging + "/kept/1"), "not a staged file");
    EXPECT_EQ(ReadFile(staging + "/wx/1"), "not a staged file");
    EXPECT_FALSE(Exists(staging + "/1")); // a staged file's name: a killed run's
}

} // namespace
} // namespace pelk
