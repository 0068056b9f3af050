// Both ways of moving a block, on real files: in the kernel and through the buffer. Each must move exactly
// the bytes asked for, keep a short source from putting anything into the output, and report which side
// failed.

#include <cerrno>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/write/block_transfer.h"
#include "engine/divide/division.h"
#include "engine/join/recombination.h"
#include "platform/file_system.h"
#include "support/labelled_cases.h"
#include "support/recording_sinks.h"
#include "support/temp_dir.h"

namespace pelk {
namespace {

using test::PrintTo;

using Method = BlockTransfer::Method;
using Outcome = BlockTransfer::Outcome;
using Kind = BlockTransfer::Outcome::Kind;
using platform::File;

// An empty file to write into (or a device such as /dev/full).
File CreateForWriting(const std::string& path)
{
    return File::Adopt(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
}

// What a failed move reports: the side that failed and the errno of its call (0: the source ended).
std::tuple<Kind, int> KindAndError(const Outcome& outcome)
{
    return {outcome.kind, outcome.error};
}

std::string MethodName(const ::testing::TestParamInfo<Method>& info)
{
    return info.param == Method::InKernel ? "InKernel" : "ThroughBuffer";
}

class BlockTransferTest : public test::TempDirTest, public ::testing::WithParamInterface<Method> {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        m_source = test::PatternBytes(3 * kBlockSize + 123);
        test::WriteFile("source", m_source);
    }

    const std::string& source() const { return m_source; }

private:
    std::string m_source;
};

TEST_P(BlockTransferTest, ConsecutiveBlocksAppendExactlyTheSourceBytes)
{
    File from = File::OpenForReading("source");
    File to = CreateForWriting("out");
    BlockTransfer transfer(GetParam());
    EXPECT_EQ(transfer.move(from, to, kBlockSize).kind, Kind::Moved);
    EXPECT_EQ(transfer.move(from, to, 1).kind, Kind::Moved);
    EXPECT_EQ(transfer.move(from, to, kBlockSize - 1).kind, Kind::Moved);
    EXPECT_EQ(transfer.move(from, to, 123).kind, Kind::Moved);
    to.close();
    EXPECT_EQ(test::ReadFile("out"), source().substr(0, 2 * kBlockSize + 123));
    // Regular files on one file system are copied in the kernel; the buffer path never switches back.
    EXPECT_EQ(transfer.method(), GetParam());
}

// The source ends inside the block (it is shorter than the caller was told): the output must look as if
// the block had never been started, and the next block must still be able to go on from there.
TEST_P(BlockTransferTest, ShortSourceLeavesTheOutputAsBefore)
{
    File from = File::OpenForReading("source");
    File to = CreateForWriting("out");
    BlockTransfer transfer(GetParam());
    for (int block = 0; block < 3; ++block)
        ASSERT_EQ(transfer.move(from, to, kBlockSize).kind, Kind::Moved);
    EXPECT_EQ(KindAndError(transfer.move(from, to, kBlockSize)), std::tuple(Kind::ReadFailed, 0));
    EXPECT_EQ(to.length(), 3 * kBlockSize);
    EXPECT_EQ(to.offset(), 3 * kBlockSize);
    to.close();
    EXPECT_EQ(test::ReadFile("out"), source().substr(0, 3 * kBlockSize));
}

TEST_P(BlockTransferTest, SourceTruncatedAfterOpeningIsAShortRead)
{
    File from = File::OpenForReading("source");
    File to = CreateForWriting("out");
    ASSERT_EQ(::truncate("source", kBlockSize / 2), 0);
    BlockTransfer transfer(GetParam());
    EXPECT_EQ(KindAndError(transfer.move(from, to, kBlockSize)), std::tuple(Kind::ReadFailed, 0));
    EXPECT_EQ(to.length(), 0u);
}

TEST_P(BlockTransferTest, WriteBeyondTheFileSizeLimitIsAWriteFailure)
{
    File from = File::OpenForReading("source");
    File to = CreateForWriting("out");
    BlockTransfer transfer(GetParam());
    const test::FileSizeLimit limit(kBlockSize + kBlockSize / 2);
    EXPECT_EQ(transfer.move(from, to, kBlockSize).kind, Kind::Moved);
    EXPECT_EQ(KindAndError(transfer.move(from, to, kBlockSize)), std::tuple(Kind::WriteFailed, EFBIG));
}

// /dev/full is no regular file: the kernel refuses to copy into it, so the in-kernel transfer falls back to
// the buffer, whose write then fails as on a full disk.
TEST_P(BlockTransferTest, FullDeviceIsAWriteFailure)
{
    File from = File::OpenForReading("source");
    File to = CreateForWriting("/dev/full");
    ASSERT_TRUE(to.isOpen());
    BlockTransfer transfer(GetParam());
    EXPECT_EQ(KindAndError(transfer.move(from, to, kBlockSize)), std::tuple(Kind::WriteFailed, ENOSPC));
    EXPECT_EQ(transfer.method(), Method::ThroughBuffer);
}

// A directory in place of the source: the open succeeds, every read fails.
TEST_P(BlockTransferTest, UnreadableSourceIsAReadFailure)
{
    File from = File::OpenForReading(".");
    ASSERT_TRUE(from.isOpen());
    File to = CreateForWriting("out");
    BlockTransfer transfer(GetParam());
    EXPECT_EQ(KindAndError(transfer.move(from, to, kBlockSize)), std::tuple(Kind::ReadFailed, EISDIR));
    EXPECT_EQ(to.length(), 0u);
}

INSTANTIATE_TEST_SUITE_P(BothMethods, BlockTransferTest, ::testing::Values(Method::InKernel, Method::ThroughBuffer),
                         MethodName);

// A source the kernel cannot copy from in-kernel (a character device): the first block already moves
// through the buffer, and so does every later one of the same transfer.
using FallbackTest = test::TempDirTest;

TEST_F(FallbackTest, InKernelTransferGoesThroughTheBufferForTheRestOfTheRun)
{
    File from = File::OpenForReading("/dev/zero");
    File to = CreateForWriting("out");
    BlockTransfer transfer(Method::InKernel);
    EXPECT_EQ(transfer.move(from, to, kBlockSize).kind, Kind::Moved);
    EXPECT_EQ(transfer.method(), Method::ThroughBuffer);
    EXPECT_EQ(transfer.move(from, to, 10).kind, Kind::Moved);
    to.close();
    EXPECT_EQ(test::ReadFile("out"), std::string(kBlockSize + 10, '\0'));
}

// A run queues its blocks and flushes at the end of each piece; the source spans several queue fills, so
// transfers happen both when the queue is full and at the flush.
struct QueuedCase {
    const char* label;
    std::size_t truncateSourceTo; // 0: the source stays whole
    rlim_t fileSizeLimit;         // 0: no limit
    Kind expected;
    int error; // the errno the failure reports
};

constexpr std::size_t kRunBlocks = 40; // 2.4 MB: more than two queue fills

class QueuedTransferTest : public test::TempDirTest,
                           public ::testing::WithParamInterface<std::tuple<Method, QueuedCase>> {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        m_source = test::PatternBytes(kRunBlocks * kBlockSize + 777, 3);
        test::WriteFile("source", m_source);
    }

    // Queues the whole source block by block, then flushes; the first failure ends it.
    static Outcome queueAll(BlockTransfer& transfer, File& from, File& to)
    {
        for (std::size_t block = 0; block < kRunBlocks; ++block) {
            if (const Outcome outcome = transfer.queue(from, to, kBlockSize); !outcome.moved())
                return outcome;
        }
        if (const Outcome outcome = transfer.queue(from, to, 777); !outcome.moved())
            return outcome;
        return transfer.flush();
    }

    std::string m_source;
};

TEST_P(QueuedTransferTest, MovesTheSourceOrFailsWithoutUnreadBytes)
{
    const auto& [method, c] = GetParam();
    File from = File::OpenForReading("source");
    File to = CreateForWriting("out");
    const std::string head = "x"; // the output does not start on a page boundary
    ASSERT_EQ(to.writeFully(head.data(), head.size()).bytes, head.size());
    if (c.truncateSourceTo != 0) {
        ASSERT_EQ(::truncate("source", static_cast<off_t>(c.truncateSourceTo)), 0);
    }
    BlockTransfer transfer(method);
    Outcome outcome;
    {
        std::optional<test::FileSizeLimit> limit;
        if (c.fileSizeLimit != 0)
            limit.emplace(c.fileSizeLimit);
        outcome = queueAll(transfer, from, to);
    }
    EXPECT_EQ(KindAndError(outcome), std::tuple(c.expected, c.error));
    to.close();
    const std::string out = test::ReadFile("out");
    ASSERT_GE(out.size(), head.size());
    EXPECT_EQ(out.substr(0, head.size()), head);
    const std::string moved = out.substr(head.size());
    if (c.expected == Kind::Moved) {
        EXPECT_EQ(moved, m_source);
    }
    // Whatever reached the output is the source's beginning, and never more than could be read.
    EXPECT_EQ(moved, m_source.substr(0, moved.size()));
    if (c.truncateSourceTo != 0) {
        EXPECT_LE(moved.size(), c.truncateSourceTo);
    }
    // After a failure nothing stays queued: a flush moves nothing more.
    const std::size_t before = moved.size();
    EXPECT_EQ(transfer.flush().kind, Kind::Moved);
    EXPECT_EQ(test::ReadFile("out").size(), head.size() + before);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, QueuedTransferTest,
    ::testing::Combine(::testing::Values(Method::InKernel, Method::ThroughBuffer),
                       ::testing::Values(QueuedCase{"whole", 0, 0, Kind::Moved, 0},
                                         QueuedCase{"source_shorter_than_one_block", kBlockSize / 2, 0,
                                                    Kind::ReadFailed, 0},
                                         QueuedCase{"source_ends_in_the_second_queue", 30 * kBlockSize + 5, 0,
                                                    Kind::ReadFailed, 0},
                                         QueuedCase{"source_ends_before_the_flush", kRunBlocks * kBlockSize, 0,
                                                    Kind::ReadFailed, 0},
                                         QueuedCase{"size_limit_in_the_first_queue", 0, 5 * kBlockSize,
                                                    Kind::WriteFailed, EFBIG},
                                         QueuedCase{"size_limit_before_the_flush", 0, kRunBlocks * kBlockSize,
                                                    Kind::WriteFailed, EFBIG})),
    [](const ::testing::TestParamInfo<std::tuple<Method, QueuedCase>>& row) {
        return std::string(std::get<0>(row.param) == Method::InKernel ? "InKernel_" : "ThroughBuffer_") +
               std::get<1>(row.param).label;
    });

// Small pieces, each flushed on its own: each flush ends a piece whole, and a short
// small piece leaves nothing of itself behind.
TEST_F(FallbackTest, SmallPiecesAreFlushedWholeOrNotAtAll)
{
    const std::string bytes = test::PatternBytes(3000, 5);
    test::WriteFile("small", bytes);
    File from = File::OpenForReading("small");
    File to = CreateForWriting("out");
    BlockTransfer transfer(Method::InKernel);
    EXPECT_EQ(transfer.queue(from, to, 1000).kind, Kind::Moved);
    EXPECT_EQ(transfer.flush().kind, Kind::Moved);
    EXPECT_EQ(transfer.queue(from, to, 1500).kind, Kind::Moved);
    EXPECT_EQ(transfer.flush().kind, Kind::Moved);
    EXPECT_EQ(transfer.queue(from, to, 1000).kind, Kind::Moved); // only 500 bytes are left
    EXPECT_EQ(transfer.flush().kind, Kind::ReadFailed);
    EXPECT_EQ(transfer.method(), Method::InKernel);
    to.close();
    EXPECT_EQ(test::ReadFile("out"), bytes.substr(0, 2500));
}

// /dev/full refuses in-kernel copies: the queue falls back to the buffer and reports the full device.
TEST_F(FallbackTest, QueueIntoAFullDeviceIsAWriteFailure)
{
    test::WriteFile("source", test::PatternBytes(20 * kBlockSize));
    File from = File::OpenForReading("source");
    File to = CreateForWriting("/dev/full");
    ASSERT_TRUE(to.isOpen());
    BlockTransfer transfer(Method::InKernel);
    Outcome outcome;
    for (int block = 0; block < 20 && outcome.moved(); ++block)
        outcome = transfer.queue(from, to, kBlockSize);
    if (outcome.moved())
        outcome = transfer.flush();
    EXPECT_EQ(KindAndError(outcome), std::tuple(Kind::WriteFailed, ENOSPC));
    EXPECT_EQ(transfer.method(), Method::ThroughBuffer);
}

// The method must not show: a division and the join of its pieces report the same passes and give back
// the same bytes either way.
class RunWithMethodTest : public test::TempDirTest {
protected:
    void TearDown() override
    {
        BlockTransfer::SetDefaultMethod(m_before);
        TempDirTest::TearDown();
    }

    std::vector<std::string> divideAndJoin(Method method)
    {
        BlockTransfer::SetDefaultMethod(method);
        test::RecordingSinks recorded;
        Divide("source", "source", 130000, false, recorded.sinks());
        Recombine("source.PLK", "joined", 3, recorded.sinks());
        EXPECT_EQ(test::ReadFile("joined"), test::ReadFile("source"));
        std::filesystem::remove("joined");
        std::vector<std::string> events = recorded.events();
        std::erase_if(events, [](const std::string& event) { return event.starts_with("status:drive space"); });
        return events; // without the free space, which other programs change between the runs
    }

private:
    Method m_before = BlockTransfer::DefaultMethod();
};

TEST_F(RunWithMethodTest, BothMethodsReportTheSameRun)
{
    // Pieces of 130,000, 130,000 and 59,999 bytes: full blocks, rests, and a piece without a full block.
    test::WriteFile("source", test::PatternBytes(2 * 130000 + 59999));
    const std::vector<std::string> inKernel = divideAndJoin(Method::InKernel);
    EXPECT_EQ(inKernel, divideAndJoin(Method::ThroughBuffer));
    EXPECT_EQ(inKernel.back(), "status:finished");
}

// Pieces larger than a queue: transfers at the queue limit and at each piece's flush must still give the
// same passes and bytes as one block at a time through the buffer.
TEST_F(RunWithMethodTest, BothMethodsReportTheSameRunOfLargePieces)
{
    test::WriteFile("source", test::PatternBytes(2 * 1440000 + 1048576 + 3));
    BlockTransfer::SetDefaultMethod(Method::InKernel);
    test::RecordingSinks inKernel;
    Divide("source", "a", 1440000, false, inKernel.sinks());
    Recombine("a.PLK", "joined-a", 3, inKernel.sinks());
    BlockTransfer::SetDefaultMethod(Method::ThroughBuffer);
    test::RecordingSinks throughBuffer;
    Divide("source", "a", 1440000, false, throughBuffer.sinks());
    Recombine("a.PLK", "joined-b", 3, throughBuffer.sinks());
    const auto withoutFreeSpace = [](std::vector<std::string> events) {
        std::erase_if(events, [](const std::string& event) { return event.starts_with("status:drive space"); });
        return events;
    };
    EXPECT_EQ(withoutFreeSpace(inKernel.events()), withoutFreeSpace(throughBuffer.events()));
    EXPECT_EQ(inKernel.lastStatus(), "finished");
    EXPECT_EQ(test::ReadFile("joined-a"), test::ReadFile("source"));
    EXPECT_EQ(test::ReadFile("joined-b"), test::ReadFile("source"));
}

} // namespace
} // namespace pelk
