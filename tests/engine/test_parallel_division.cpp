// Division with pieces written on several threads: seen from outside, the same run as on one thread — the
// same displays in the same order, the same files, the same ending at a failing piece.

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <map>
#include <optional>

#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "engine/divide/division.h"
#include "engine/set/split_path.h"
#include "engine/set/split_set_files.h"
#include "platform/interruption.h"
#include "platform/pending_file.h"
#include "support/labelled_cases.h"
#include "support/recording_sinks.h"
#include "support/temp_dir.h"

namespace pelk {
namespace {

using test::PrintTo;

const test::Times kSourceTimes{1000000000, 1200000000};

// What a run leaves: every entry of the folder with its bytes and times.
struct Result {
    std::vector<std::string> events;
    std::map<std::string, std::string> files;
    std::map<std::string, test::Times> times;
    MessageId outcome{};
};

class ParallelDivisionTest : public test::TempDirTest {
protected:
    Result divide(const std::string& content, std::uint64_t pieceSize, unsigned workers,
                  const std::function<void()>& arrange = {}, const std::string& raiseAt = {}, rlim_t fileSizeLimit = 0)
    {
        std::filesystem::create_directory("out");
        if (arrange)
            arrange();
        test::WriteFile("source.bin", content);
        test::SetFileTimes("source.bin", kSourceTimes);
        test::RecordingSinks recorder;
        if (!raiseAt.empty()) {
            platform::InstallInterruptHandlers();
            recorder.onStatus = [&](const std::string& text) {
                if (text == raiseAt)
                    std::raise(SIGINT);
            };
        }
        DivisionRequest request;
        request.sourcePath = "source.bin";
        request.baseName = "source";
        request.pieceSize = pieceSize;
        request.makeBatch = true;
        request.destination = "out";
        request.workers = workers;
        Result result;
        {
            std::optional<test::FileSizeLimit> limit;
            if (fileSizeLimit != 0)
                limit.emplace(fileSizeLimit);
            result.outcome = Divide(request, recorder.sinks());
        }
        platform::ClearInterruption();
        std::signal(SIGINT, SIG_DFL);
        for (std::string event : recorder.events()) {
            if (!event.starts_with("status:drive space")) // the free space moves between two runs
                result.events.push_back(std::move(event));
        }
        for (const auto& entry : std::filesystem::directory_iterator("out")) {
            const std::string name = entry.path().filename().string();
            // Pieces carry the source's times (the text files the clock's); first: reading moves the access time.
            if (entry.is_regular_file() && !name.ends_with(".PLK") && !name.ends_with(".BAT"))
                result.times[name] = test::FileTimesOf("out/" + name);
            result.files[name] = test::ReadFile("out/" + name);
        }
        std::filesystem::remove_all("out");
        std::filesystem::remove("source.bin");
        return result;
    }
};

struct SizeCase {
    const char* label;
    std::size_t sourceSize;
    std::uint64_t pieceSize;
};

class ParallelSizesTest : public ParallelDivisionTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(ParallelSizesTest, ShowsAndWritesWhatOneThreadDoes)
{
    const std::string content = test::PatternBytes(GetParam().sourceSize, 7);
    const Result single = divide(content, GetParam().pieceSize, 1);
    std::string joined; // small pieces are read in batches on one thread too: each from its own offset
    for (std::int64_t n = 1; single.files.contains(MakePieceName("source", n)); ++n)
        joined += single.files.at(MakePieceName("source", n));
    EXPECT_EQ(joined, single.outcome == MessageId::IDS_FINISHED ? content : std::string());
    for (const unsigned workers : {2u, 4u, 8u}) {
        const Result parallel = divide(content, GetParam().pieceSize, workers);
        EXPECT_EQ(parallel.outcome, single.outcome) << workers;
        EXPECT_EQ(parallel.events, single.events) << workers;
        EXPECT_EQ(parallel.files, single.files) << workers;
        EXPECT_EQ(parallel.times, single.times) << workers;
    }
}

constexpr std::uint64_t kPiece = 150000; // two blocks and a rest: every kind of pass

INSTANTIATE_TEST_SUITE_P(
    Sizes, ParallelSizesTest,
    ::testing::Values(SizeCase{"below_one_piece", kPiece - 1, kPiece}, SizeCase{"one_piece", kPiece, kPiece},
                      SizeCase{"one_byte_more", kPiece + 1, kPiece}, SizeCase{"many_pieces", 40 * kPiece, kPiece},
                      SizeCase{"many_pieces_and_a_rest", 40 * kPiece + 59999, kPiece},
                      SizeCase{"whole_blocks", 12 * 60000, 120000}, SizeCase{"many_tiny_pieces", 3000, 1}),
    test::CaseLabel());

struct FaultCase {
    const char* label;
    std::int64_t piece; // the piece the fault is at
    bool interrupt;     // a signal while the piece is shown; otherwise a directory under its name, refused at once
    std::uint64_t pieceSize = kPiece;
    std::int64_t pieces = 30;
};

class ParallelFaultTest : public ParallelDivisionTest, public ::testing::WithParamInterface<FaultCase> {};

// Workers run ahead of the failing piece; what they wrote must go, and the run end as on one thread.
TEST_P(ParallelFaultTest, EndsAtTheFailingPieceAsOneThreadDoes)
{
    const FaultCase& c = GetParam();
    const std::string piece = MakePieceName("source", c.piece);
    const auto directory = [&] { std::filesystem::create_directory("out/" + piece); };
    const std::string content = test::PatternBytes(static_cast<std::size_t>(c.pieces) * c.pieceSize, 3);
    const Result single = divide(content, c.pieceSize, 1, c.interrupt ? std::function<void()>{} : directory,
                                 c.interrupt ? piece : std::string());
    const Result parallel = divide(content, c.pieceSize, 8, c.interrupt ? std::function<void()>{} : directory,
                                   c.interrupt ? piece : std::string());
    EXPECT_EQ(single.outcome, c.interrupt ? MessageId::IDS_INTERRUPTED : MessageId::IDS_DIVIDEERROR);
    EXPECT_EQ(parallel.outcome, single.outcome);
    EXPECT_EQ(parallel.files, single.files);
    EXPECT_EQ(parallel.events, single.events);
    // The folder as it was: empty, or holding only the directory the case put there.
    EXPECT_EQ(single.files.size(), c.interrupt ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ParallelFaultTest,
    ::testing::Values(FaultCase{"directory_at_the_first", 1, false}, FaultCase{"directory_in_the_middle", 15, false},
                      FaultCase{"directory_at_the_last", 30, false}, FaultCase{"interrupted_at_the_first", 1, true},
                      FaultCase{"interrupted_in_the_middle", 15, true}, FaultCase{"interrupted_at_the_last", 30, true},
                      // Small pieces go to the workers in batches: faults inside a batch and at its edges.
                      FaultCase{"small_pieces_directory_in_a_batch", 1500, false, 1000, 3000},
                      FaultCase{"small_pieces_interrupted_in_a_batch", 1500, true, 1000, 3000},
                      FaultCase{"small_pieces_interrupted_at_a_batch_edge", 257, true, 1000, 3000},
                      FaultCase{"small_pieces_interrupted_at_the_last", 3000, true, 1000, 3000}),
    test::CaseLabel());

// Where the file system makes no unnamed files, every writer gives its pieces hidden names of their own at
// the same time (a race there shows under ThreadSanitizer), in its own folder, and the publication finds
// them there, into an empty folder and over an older set; the run is still the one-thread run.
TEST_F(ParallelDivisionTest, HiddenNamesOnSeveralThreadsWriteWhatOneThreadDoes)
{
    const auto olderSet = [] {
        test::WriteFile("out/source.PLK", "source.bin\r\n400\r\n");
        for (int n = 1; n <= 400; ++n)
            test::WriteFile("out/" + MakePieceName("source", n), "older");
    };
    platform::PendingFile::SetUnnamedAllowed(false);
    const std::string content = test::PatternBytes(400 * 1000, 17);
    for (const bool overOlderSet : {false, true}) {
        SCOPED_TRACE(overOlderSet ? "over an older set" : "into an empty folder");
        const std::function<void()> arrange = overOlderSet ? olderSet : std::function<void()>{};
        const Result single = divide(content, 1000, 1, arrange);
        const Result parallel = divide(content, 1000, 8, arrange);
        EXPECT_EQ(single.outcome, MessageId::IDS_FINISHED);
        EXPECT_EQ(parallel.events, single.events);
        EXPECT_EQ(parallel.files, single.files);
    }
    platform::PendingFile::SetUnnamedAllowed(true);
}

// A write that fails in every writer (a file-size limit below the piece size) ends the run at piece 1, for a
// large piece written on its own and for small ones written in batches.
TEST_F(ParallelDivisionTest, WritesThatFailEverywhereEndAtTheFirstPiece)
{
    for (const std::uint64_t pieceSize : {kPiece, std::uint64_t{1000}}) {
        SCOPED_TRACE(pieceSize);
        const std::string content = test::PatternBytes(30 * kPiece, 5);
        const Result single = divide(content, pieceSize, 1, {}, {}, pieceSize / 2);
        const Result parallel = divide(content, pieceSize, 8, {}, {}, pieceSize / 2);
        EXPECT_EQ(single.outcome, MessageId::IDS_DIVIDEERROR);
        EXPECT_EQ(parallel.outcome, single.outcome);
        EXPECT_EQ(parallel.events, single.events);
        EXPECT_TRUE(parallel.files.empty());
    }
}

// The source cut short while the writers (or the run's own thread) read batches of small pieces ahead: the
// run fails (a batch read short, or the change caught at the end) and publishes nothing.
class SourceCutShortTest : public ParallelDivisionTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(SourceCutShortTest, UnderBatchesPublishesNothing)
{
    std::filesystem::create_directory("out");
    test::WriteFile("source.bin", test::PatternBytes(3000 * 1000, 13));
    test::RecordingSinks recorder;
    recorder.onStatus = [](const std::string& text) {
        if (text == "source.002") {
            ASSERT_EQ(::truncate("source.bin", 1000 * 1000 + 500), 0);
        }
    };
    DivisionRequest request;
    request.sourcePath = "source.bin";
    request.baseName = "source";
    request.pieceSize = 1000;
    request.destination = "out";
    request.workers = GetParam();
    const MessageId outcome = Divide(request, recorder.sinks());
    EXPECT_TRUE(outcome == MessageId::IDS_DIVIDEERROR || outcome == MessageId::IDS_SOURCECHANGED)
        << recorder.lastStatus();
    EXPECT_TRUE(std::filesystem::is_empty("out"));
}

INSTANTIATE_TEST_SUITE_P(Writers, SourceCutShortTest, ::testing::Values(1u, 2u));

// Pieces written ahead each hold a descriptor until the run takes them: under a low limit on descriptors a
// division of thousands of tiny pieces on many writers still finishes.
TEST_F(ParallelDivisionTest, TinyPiecesOnManyWritersStayWithinALowDescriptorLimit)
{
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    rlimit low = before;
    low.rlim_cur = std::min<rlim_t>(before.rlim_cur, 256);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    const std::string content = test::PatternBytes(5000, 11);
    const Result parallel = divide(content, 1, 8);
    ::setrlimit(RLIMIT_NOFILE, &before);
    EXPECT_EQ(parallel.outcome, MessageId::IDS_FINISHED);
    EXPECT_EQ(parallel.files.size(), 5002u); // the pieces, the info and the batch file
    EXPECT_EQ(parallel.files.at("source.4999"), content.substr(4998, 1));
}

} // namespace
} // namespace pelk
