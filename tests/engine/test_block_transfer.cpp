// Both ways of moving a block, on real files: in the kernel and through the buffer. Each must move exactly
// the bytes asked for, keep a short source from putting anything into the output, and report which side
// failed.

#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/block_transfer.h"
#include "engine/division.h"
#include "engine/recombination.h"
#include "platform/file_system.h"
#include "support/recording_sinks.h"
#include "support/temp_dir.h"

namespace pelk {
namespace {

using Method = BlockTransfer::Method;
using Outcome = BlockTransfer::Outcome;
using platform::File;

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
    File to = File::CreateOrReplace("out");
    BlockTransfer transfer(GetParam());
    EXPECT_EQ(transfer.move(from, to, kBlockSize), Outcome::Moved);
    EXPECT_EQ(transfer.move(from, to, 1), Outcome::Moved);
    EXPECT_EQ(transfer.move(from, to, kBlockSize - 1), Outcome::Moved);
    EXPECT_EQ(transfer.move(from, to, 123), Outcome::Moved);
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
    File to = File::CreateOrReplace("out");
    BlockTransfer transfer(GetParam());
    for (int block = 0; block < 3; ++block)
        ASSERT_EQ(transfer.move(from, to, kBlockSize), Outcome::Moved);
    EXPECT_EQ(transfer.move(from, to, kBlockSize), Outcome::ReadFailed);
    EXPECT_EQ(to.length(), 3 * kBlockSize);
    EXPECT_EQ(to.offset(), 3 * kBlockSize);
    to.close();
    EXPECT_EQ(test::ReadFile("out"), source().substr(0, 3 * kBlockSize));
}

TEST_P(BlockTransferTest, SourceTruncatedAfterOpeningIsAShortRead)
{
    File from = File::OpenForReading("source");
    File to = File::CreateOrReplace("out");
    ASSERT_EQ(::truncate("source", kBlockSize / 2), 0);
    BlockTransfer transfer(GetParam());
    EXPECT_EQ(transfer.move(from, to, kBlockSize), Outcome::ReadFailed);
    EXPECT_EQ(to.length(), 0u);
}

TEST_P(BlockTransferTest, WriteBeyondTheFileSizeLimitIsAWriteFailure)
{
    File from = File::OpenForReading("source");
    File to = File::CreateOrReplace("out");
    BlockTransfer transfer(GetParam());
    const test::FileSizeLimit limit(kBlockSize + kBlockSize / 2);
    EXPECT_EQ(transfer.move(from, to, kBlockSize), Outcome::Moved);
    EXPECT_EQ(transfer.move(from, to, kBlockSize), Outcome::WriteFailed);
}

// /dev/full is no regular file: the kernel refuses to copy into it, so the in-kernel transfer falls back to
// the buffer, whose write then fails as on a full disk.
TEST_P(BlockTransferTest, FullDeviceIsAWriteFailure)
{
    File from = File::OpenForReading("source");
    File to = File::CreateOrReplace("/dev/full");
    ASSERT_TRUE(to.isOpen());
    BlockTransfer transfer(GetParam());
    EXPECT_EQ(transfer.move(from, to, kBlockSize), Outcome::WriteFailed);
    EXPECT_EQ(transfer.method(), Method::ThroughBuffer);
}

// A directory in place of the source: the open succeeds, every read fails.
TEST_P(BlockTransferTest, UnreadableSourceIsAReadFailure)
{
    File from = File::OpenForReading(".");
    ASSERT_TRUE(from.isOpen());
    File to = File::CreateOrReplace("out");
    BlockTransfer transfer(GetParam());
    EXPECT_EQ(transfer.move(from, to, kBlockSize), Outcome::ReadFailed);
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
    File to = File::CreateOrReplace("out");
    BlockTransfer transfer(Method::InKernel);
    EXPECT_EQ(transfer.move(from, to, kBlockSize), Outcome::Moved);
    EXPECT_EQ(transfer.method(), Method::ThroughBuffer);
    EXPECT_EQ(transfer.move(from, to, 10), Outcome::Moved);
    to.close();
    EXPECT_EQ(test::ReadFile("out"), std::string(kBlockSize + 10, '\0'));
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
        platform::RemoveFile("joined");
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

} // namespace
} // namespace pelk
