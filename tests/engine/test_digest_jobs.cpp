// Digests computed off the caller's thread, on real files: ranges read with pread (the offset a copy uses
// stays put), a pool that hands results back in submission order however the work finishes, and a
// whole-file digest that follows a file as it grows. Each must report a failed read, a file shorter than
// asked and a stop, and stop without leaving a thread behind.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <numeric>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/digest/digest_jobs.h"
#include "engine/digest/sequential_digest.h"
#include "engine/digest/digest_queue.h"
#include "engine/digest/sha256.h"
#include "support/sha256_of.h"
#include "support/temp_dir.h"

namespace pelk {
namespace {

using Status = DigestOutcome::Status;

// Descriptor that closes itself, so that a failed assertion leaks nothing.
class OpenFile {
public:
    explicit OpenFile(const std::string& path, int flags = O_RDONLY)
        : m_fd(::open(path.c_str(), flags | O_CLOEXEC, 0600))
    {
    }
    ~OpenFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int fd() const { return m_fd; }
    void close()
    {
        ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

class DigestJobsTest : public test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        m_content = test::PatternBytes(kSize);
        test::WriteFile("source", m_content);
    }
    Sha256Digest expected(std::uint64_t offset, std::uint64_t length) const
    {
        return test::Sha256Of(std::string_view(m_content).substr(offset, length));
    }
    // Bytes this process has read so far: it rises once a worker has begun reading.
    static std::uint64_t BytesReadSoFar()
    {
        std::ifstream io("/proc/self/io");
        std::string key;
        std::uint64_t value = 0;
        while (io >> key >> value)
            if (key == "rchar:")
                return value;
        return 0;
    }
    static void WaitUntilReadingBegan(std::uint64_t before)
    {
        while (BytesReadSoFar() < before + 2 * kDigestChunkSize)
            std::this_thread::yield();
    }
    // Hashing the endless file takes minutes: only a stop that did not stop the reading lasts this long.
    static constexpr auto kHangCeiling = std::chrono::seconds(120);

    // A sparse file too long to hash within any test's time: only a stop ends its digest soon.
    static void MakeEndlessFile(const std::string& name)
    {
        OpenFile file(name, O_WRONLY | O_CREAT | O_TRUNC);
        ASSERT_EQ(::ftruncate(file.fd(), std::int64_t{1} << 40), 0);
    }

    static constexpr std::size_t kSize = 3 * kDigestChunkSize + 1234;
    std::string m_content;
};

TEST_F(DigestJobsTest, RangesMatchTheirBytesAndLeaveTheOffsetAlone)
{
    const struct {
        std::uint64_t offset, length;
    } ranges[] = {
        {0, 0}, {0, 1}, {0, kSize}, {5, kDigestChunkSize}, {kDigestChunkSize - 1, 2}, {kSize - 1, 1}, {kSize, 0},
    };
    OpenFile source("source");
    ASSERT_EQ(::lseek(source.fd(), 1000, SEEK_SET), 1000);
    std::vector<std::uint8_t> small(7); // many reads per range, each cut at an odd place
    for (const auto& r : ranges) {
        const DigestOutcome own = DigestRange(source.fd(), r.offset, r.length);
        ASSERT_EQ(own.status, Status::Done) << r.offset << "+" << r.length;
        EXPECT_EQ(own.digest, expected(r.offset, r.length)) << r.offset << "+" << r.length;
        EXPECT_EQ(own.bytesHashed, r.length);
        const DigestOutcome through =
            DigestRange(source.fd(), r.offset, std::min<std::uint64_t>(r.length, 5000), small);
        EXPECT_EQ(through.digest, expected(r.offset, std::min<std::uint64_t>(r.length, 5000)));
    }
    EXPECT_EQ(::lseek(source.fd(), 0, SEEK_CUR), 1000);
}

TEST_F(DigestJobsTest, RangeFaultsAreReported)
{
    OpenFile source("source");
    const DigestOutcome pastEnd = DigestRange(source.fd(), kSize - 10, 11);
    EXPECT_EQ(pastEnd.status, Status::ShortFile);
    EXPECT_EQ(pastEnd.bytesHashed, 10u);
    EXPECT_EQ(DigestRange(source.fd(), kSize + 1, 1).status, Status::ShortFile);

    OpenFile directory(".", O_RDONLY | O_DIRECTORY);
    const DigestOutcome fromDirectory = DigestRange(directory.fd(), 0, 1);
    EXPECT_EQ(fromDirectory.status, Status::ReadFailed);
    EXPECT_EQ(fromDirectory.errorCode, EISDIR);

    OpenFile writeOnly("source", O_WRONLY);
    EXPECT_EQ(DigestRange(writeOnly.fd(), 0, 1).errorCode, EBADF);

    std::stop_source stop;
    stop.request_stop();
    std::vector<std::uint8_t> buffer(kDigestChunkSize);
    EXPECT_EQ(DigestRange(source.fd(), 0, 1, buffer, stop.get_token()).status, Status::Stopped);
}

// The submit-and-collect loop a run uses: collect what is ready, wait for the oldest when the window is
// full. Piece k is [k*P, k*P + P) cut short at the end, as a division cuts a source.
TEST_F(DigestJobsTest, PoolGivesEveryPieceItsDigestInOrder)
{
    for (const std::size_t pieceSize : {std::size_t{1000}, kDigestChunkSize, kSize}) {
        OpenFile source("source");
        DigestPool pool(3, 4);
        EXPECT_EQ(pool.window(), 4u);
        std::vector<DigestPool::Result> results;
        std::int64_t piece = 0;
        for (std::uint64_t offset = 0; offset < kSize; offset += pieceSize, ++piece) {
            if (pool.full()) {
                EXPECT_FALSE(pool.submit({source.fd(), offset, pieceSize, piece}));
                results.push_back(pool.next());
            }
            ASSERT_TRUE(pool.submit({source.fd(), offset, std::min<std::uint64_t>(pieceSize, kSize - offset), piece}));
            while (std::optional<DigestPool::Result> ready = pool.tryNext())
                results.push_back(*ready);
        }
        while (pool.pending() > 0)
            results.push_back(pool.next());
        ASSERT_EQ(results.size(), static_cast<std::size_t>(piece)) << pieceSize;
        for (std::size_t k = 0; k < results.size(); ++k) {
            ASSERT_EQ(results[k].tag, static_cast<std::int64_t>(k));
            ASSERT_EQ(results[k].outcome.status, Status::Done);
            EXPECT_EQ(results[k].outcome.digest, expected(k * pieceSize, pieceSize)) << pieceSize << " piece " << k;
        }
    }
}

// A long first range and short later ones: the later finish first but come back after it. The caller's
// descriptors are closed at once, as a join closes each piece after copying it.
TEST_F(DigestJobsTest, PoolKeepsSubmissionOrderAndOwnsItsDescriptors)
{
    const std::string big = test::PatternBytes(std::size_t{32} << 20, 7);
    test::WriteFile("big", big);
    DigestPool pool(4, 8);
    {
        OpenFile bigFile("big");
        ASSERT_TRUE(pool.submit({bigFile.fd(), 0, big.size(), 100}));
    }
    for (std::int64_t k = 0; k < 6; ++k) {
        OpenFile source("source");
        ASSERT_TRUE(pool.submit({source.fd(), static_cast<std::uint64_t>(k), 10, k}));
    }
    const DigestPool::Result first = pool.next();
    EXPECT_EQ(first.tag, 100);
    EXPECT_EQ(first.outcome.digest, test::Sha256Of(big));
    for (std::int64_t k = 0; k < 6; ++k) {
        const DigestPool::Result result = pool.next();
        EXPECT_EQ(result.tag, k);
        EXPECT_EQ(result.outcome.digest, expected(static_cast<std::uint64_t>(k), 10));
    }
    EXPECT_EQ(pool.next().outcome.status, Status::Stopped); // nothing pending: no wait
}

TEST_F(DigestJobsTest, PoolReportsEachFaultAtItsPlace)
{
    OpenFile source("source");
    OpenFile directory(".", O_RDONLY | O_DIRECTORY);
    DigestPool pool(2, 8);
    ASSERT_TRUE(pool.submit({source.fd(), 0, 10, 0}));
    ASSERT_TRUE(pool.submit({-1, 0, 10, 1}));                  // cannot be duplicated
    ASSERT_TRUE(pool.submit({directory.fd(), 0, 10, 2}));      // cannot be read
    ASSERT_TRUE(pool.submit({source.fd(), kSize - 5, 10, 3})); // the file is shorter
    ASSERT_TRUE(pool.submit({source.fd(), 10, 10, 4}));
    const Status expectedStatus[] = {Status::Done, Status::ReadFailed, Status::ReadFailed, Status::ShortFile,
                                     Status::Done};
    const int expectedError[] = {0, EBADF, EISDIR, 0, 0};
    for (std::int64_t k = 0; k < 5; ++k) {
        const DigestPool::Result result = pool.next();
        EXPECT_EQ(result.tag, k);
        EXPECT_EQ(result.outcome.status, expectedStatus[k]) << k;
        EXPECT_EQ(result.outcome.errorCode, expectedError[k]) << k;
    }
}

// Ranges that fail at submission are collected before a worker reaches them; their slots are reused at
// once, and no range may be read twice or skipped.
TEST_F(DigestJobsTest, PoolReusesTheSlotsOfRangesThatFailedAtOnce)
{
    OpenFile source("source");
    DigestPool pool(1, 2);
    std::int64_t collected = 0;
    const auto check = [&](const DigestPool::Result& result) {
        ASSERT_EQ(result.tag, collected);
        const bool good = collected % 3 != 0;
        ASSERT_EQ(result.outcome.status, good ? Status::Done : Status::ReadFailed) << collected;
        if (good) {
            ASSERT_EQ(result.outcome.digest, expected(static_cast<std::uint64_t>(collected), 100)) << collected;
        }
        ++collected;
    };
    for (std::int64_t k = 0; k < 3000; ++k) {
        if (pool.full())
            check(pool.next());
        ASSERT_TRUE(pool.submit({k % 3 == 0 ? -1 : source.fd(), static_cast<std::uint64_t>(k), 100, k}));
        while (std::optional<DigestPool::Result> ready = pool.tryNext())
            check(*ready);
    }
    while (pool.pending() > 0)
        check(pool.next());
    EXPECT_EQ(collected, 3000);
}

TEST_F(DigestJobsTest, PoolStopsRangesBeingReadAndQueued)
{
    MakeEndlessFile("endless");
    OpenFile endless("endless");
    DigestPool pool(2, 6);
    const std::uint64_t before = BytesReadSoFar();
    for (std::int64_t k = 0; k < 6; ++k)
        ASSERT_TRUE(pool.submit({endless.fd(), 0, std::uint64_t{1} << 40, k}));
    WaitUntilReadingBegan(before);
    const auto start = std::chrono::steady_clock::now();
    pool.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, kHangCeiling);
    EXPECT_EQ(pool.pending(), 0u);
    EXPECT_FALSE(pool.submit({endless.fd(), 0, 1, 9}));
    pool.stop();
}

// The queue hands each range back with its payload in the order added, stops at the first failure its user
// reports and keeps the ranges after it queued, in order, for a later collection.
TEST_F(DigestJobsTest, QueueHandsPayloadsBackInOrderAndStopsWhereItsUserFails)
{
    OpenFile source("source");
    DigestQueue<std::uint64_t> queue(2);
    constexpr std::uint64_t kShort = 150; // read from the file's end: ShortFile
    std::vector<std::uint64_t> handed;
    const auto use = [&](DigestQueue<std::uint64_t>::Digested&& range) -> std::optional<std::uint64_t> {
        handed.push_back(range.payload);
        if (range.outcome.status != Status::Done)
            return range.payload;
        EXPECT_EQ(range.outcome.digest, expected(range.payload, 100)) << range.payload;
        return std::nullopt;
    };
    std::optional<std::uint64_t> failure;
    std::uint64_t added = 0;
    for (; added < 400 && !failure; ++added)
        failure = queue.add(source.fd(), added == kShort ? kSize : added, 100, added, use);
    if (!failure)
        failure = queue.collectAll(use);
    EXPECT_EQ(failure, kShort);
    std::vector<std::uint64_t> inOrder(kShort + 1);
    std::iota(inOrder.begin(), inOrder.end(), 0);
    EXPECT_EQ(handed, inOrder);

    queue.collectAll([&](DigestQueue<std::uint64_t>::Digested&& range) {
        EXPECT_EQ(range.outcome.status, Status::Done);
        handed.push_back(range.payload);
    });
    // The range whose addition met the failure may not have been queued.
    EXPECT_GE(handed.size() + 1, added);
    inOrder.resize(handed.size());
    std::iota(inOrder.begin(), inOrder.end(), 0);
    EXPECT_EQ(handed, inOrder);
    EXPECT_TRUE(queue.empty());
}

TEST(DigestPoolWorkers, FollowTheProcessorsThisThreadMayUse)
{
    cpu_set_t mask;
    ASSERT_EQ(::sched_getaffinity(0, sizeof mask, &mask), 0);
    std::vector<int> processors;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &mask))
            processors.push_back(cpu);
    }
    // Run on a thread of its own: the mask it narrows is that thread's.
    const auto countWith = [&](std::size_t allowed, unsigned most) {
        unsigned count = 0;
        std::thread([&] {
            cpu_set_t some;
            CPU_ZERO(&some);
            for (std::size_t i = 0; i < allowed; ++i)
                CPU_SET(processors[i], &some);
            if (::sched_setaffinity(0, sizeof some, &some) == 0)
                count = DigestPool::DefaultWorkerCount(most);
        }).join();
        return count;
    };
    const unsigned all = static_cast<unsigned>(processors.size());
    EXPECT_EQ(countWith(1, DigestPool::kMostWorkers), 1u);
    if (all >= 3) {
        EXPECT_EQ(countWith(3, DigestPool::kMostWorkers), 2u);
        EXPECT_EQ(countWith(3, 1), 1u);
    }
    EXPECT_EQ(countWith(all, DigestPool::kMostWorkers), std::clamp(all - 1, 1u, DigestPool::kMostWorkers));
    EXPECT_EQ(countWith(all, 8), std::clamp(all - 1, 1u, 8u));
}

TEST_F(DigestJobsTest, SequentialDigestOfACompleteFile)
{
    OpenFile source("source");
    SequentialDigest digest(source.fd());
    source.close(); // it reads its own duplicate
    digest.finish(kSize);
    const DigestOutcome outcome = digest.result();
    ASSERT_EQ(outcome.status, Status::Done);
    EXPECT_EQ(outcome.digest, expected(0, kSize));
    EXPECT_EQ(outcome.bytesHashed, kSize);
}

// The copy appends a piece, then says how far the file is; pieces smaller and larger than one read.
TEST_F(DigestJobsTest, SequentialDigestFollowsAGrowingFile)
{
    for (const std::size_t step : {std::size_t{1}, std::size_t{4099}, kDigestChunkSize + 1}) {
        OpenFile growing("growing", O_RDWR | O_CREAT | O_TRUNC);
        SequentialDigest digest(growing.fd());
        const std::size_t length = step == 1 ? 5000 : kSize;
        for (std::size_t at = 0; at < length; at += step) {
            const std::size_t count = std::min(step, length - at);
            ASSERT_EQ(::write(growing.fd(), m_content.data() + at, count), static_cast<ssize_t>(count));
            digest.makeReadable(at + count);
        }
        digest.finish(length);
        const DigestOutcome outcome = digest.result();
        ASSERT_EQ(outcome.status, Status::Done) << step;
        EXPECT_EQ(outcome.digest, expected(0, length)) << step;
    }
}

TEST_F(DigestJobsTest, SequentialDigestFaultsAndStops)
{
    OpenFile source("source");
    {
        SequentialDigest digest(source.fd());
        digest.finish(kSize + 1); // the file is shorter than the copy claims
        EXPECT_EQ(digest.result().status, Status::ShortFile);
    }
    {
        SequentialDigest digest(source.fd());
        digest.finish(100); // a prefix only
        EXPECT_EQ(digest.result().digest, expected(0, 100));
    }
    {
        SequentialDigest digest(-1);
        digest.finish(1);
        EXPECT_EQ(digest.result().errorCode, EBADF);
    }
    {
        OpenFile writeOnly("source", O_WRONLY); // a file being written must be open for reading too
        SequentialDigest digest(writeOnly.fd());
        digest.finish(kSize);
        const DigestOutcome outcome = digest.result();
        EXPECT_EQ(outcome.status, Status::ReadFailed);
        EXPECT_EQ(outcome.errorCode, EBADF);
    }
    {
        SequentialDigest waiting(source.fd()); // waits for bytes that never come
        waiting.makeReadable(10);
        waiting.stop();
        EXPECT_EQ(waiting.result().status, Status::Stopped);
    }
    {
        SequentialDigest unfinished(source.fd()); // asked before the length is known: no wait for ever
        unfinished.makeReadable(kSize);
        EXPECT_EQ(unfinished.result().status, Status::Stopped);
    }
    MakeEndlessFile("endless");
    OpenFile endless("endless");
    const std::uint64_t before = BytesReadSoFar();
    SequentialDigest reading(endless.fd());
    reading.finish(std::uint64_t{1} << 40);
    WaitUntilReadingBegan(before);
    const auto start = std::chrono::steady_clock::now();
    reading.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, kHangCeiling);
    const DigestOutcome stopped = reading.result();
    EXPECT_EQ(stopped.status, Status::Stopped);
    EXPECT_GT(stopped.bytesHashed, 0u);
}

// The ranges and the whole file hashed on a thread each, and both on one thread.
class SequentialRangesTest : public DigestJobsTest, public ::testing::WithParamInterface<SequentialHashing> {
protected:
    SequentialDigest::ReadAhead readAhead(unsigned readers = 2, std::size_t chunkSize = kDigestChunkSize,
                                          std::size_t chunks = 32) const
    {
        return {readers, chunkSize, chunks, GetParam()};
    }
};

INSTANTIATE_TEST_SUITE_P(Hashing, SequentialRangesTest,
                         ::testing::Values(SequentialHashing::Apart, SequentialHashing::Together),
                         [](const auto& param) { return param.param == SequentialHashing::Apart ? "Apart" : "Together"; });

// One read gives the whole file's digest and every range's, in order, whatever the ranges' sizes against the
// chunks: ranges within a chunk, across chunk ends, a ring that wraps many times, one reader or several.
TEST_P(SequentialRangesTest, SequentialDigestGivesRangesAndTheWholeFileFromOneRead)
{
    struct Case {
        std::size_t rangeSize;
        SequentialDigest::ReadAhead readAhead;
    };
    const Case cases[] = {
        {1000, readAhead(2, 4096, 2)},
        {4096, readAhead(1, 4096, 3)},
        {4097, readAhead(3, 4096, 2)},
        {kDigestChunkSize, readAhead(2, kDigestChunkSize, 8)},
        {kSize, readAhead(2, kDigestChunkSize, 8)},
        {1, readAhead(2, 64, 2)},
    };
    for (const Case& c : cases) {
        OpenFile source("source");
        const std::uint64_t length = c.rangeSize == 1 ? 5000 : kSize;
        DigestQueue<std::uint64_t, SequentialDigest> ranges(source.fd(), SequentialDigest::Parts{true, true}, c.readAhead);
        ranges.digester().finish(length);
        std::vector<std::uint64_t> offsets;
        const auto check = [&](DigestQueue<std::uint64_t, SequentialDigest>::Digested&& range) -> std::optional<int> {
            offsets.push_back(range.payload);
            if (range.outcome.status != Status::Done ||
                range.outcome.digest != expected(range.payload, std::min<std::uint64_t>(c.rangeSize, length - range.payload)))
                return 1;
            return std::nullopt;
        };
        std::optional<int> failure;
        for (std::uint64_t at = 0; at < length && !failure; at += c.rangeSize)
            failure = ranges.add(-1, at, std::min<std::uint64_t>(c.rangeSize, length - at), at, check);
        if (!failure)
            failure = ranges.collectAll(check);
        EXPECT_FALSE(failure) << c.rangeSize << " failed at " << offsets.back();
        EXPECT_EQ(offsets.size(), (length + c.rangeSize - 1) / c.rangeSize) << c.rangeSize;
        const DigestOutcome whole = ranges.digester().result();
        ASSERT_EQ(whole.status, Status::Done) << c.rangeSize;
        EXPECT_EQ(whole.digest, expected(0, length)) << c.rangeSize;
    }
}

// As a join appends pieces: each range is readable just as it is submitted, shorter than a chunk, and the
// caller waits for its digest before appending more. Without the whole file's part too.
TEST_P(SequentialRangesTest, SequentialDigestRangesFollowAGrowingFile)
{
    for (const bool whole : {true, false}) {
        for (const std::size_t step : {std::size_t{1}, std::size_t{4099}, kDigestChunkSize + 1}) {
            OpenFile growing("growing", O_RDWR | O_CREAT | O_TRUNC);
            SequentialDigest digest(growing.fd(), {whole, true}, readAhead());
            const std::size_t length = step == 1 ? 3000 : kSize;
            for (std::size_t at = 0; at < length; at += step) {
                const std::size_t count = std::min(step, length - at);
                ASSERT_EQ(::write(growing.fd(), m_content.data() + at, count), static_cast<ssize_t>(count));
                digest.makeReadable(at + count);
                ASSERT_TRUE(digest.submit({-1, at, count, static_cast<std::int64_t>(at)}));
                const DigestPool::Result result = digest.next(); // would wait for ever on a chunk never full
                ASSERT_EQ(result.tag, static_cast<std::int64_t>(at));
                ASSERT_EQ(result.outcome.digest, expected(at, count)) << step << " at " << at;
            }
            if (whole) {
                digest.finish(length);
                EXPECT_EQ(digest.result().digest, expected(0, length)) << step;
            }
        }
    }
}

TEST_P(SequentialRangesTest, SequentialDigestRangesFaultsAndStops)
{
    OpenFile source("source");
    {
        // The file ends inside the last range: the ranges before it are whole, it is short.
        SequentialDigest digest(source.fd(), {true, true}, readAhead(2, 4096, 2));
        digest.finish(kSize + 20000);
        const std::uint64_t size = (kSize + 20000) / 4;
        std::vector<DigestPool::Result> results;
        for (std::int64_t k = 0; k < 4; ++k)
            ASSERT_TRUE(digest.submit({-1, static_cast<std::uint64_t>(k) * size, size, k}));
        ASSERT_GT(4 * size, kSize);
        ASSERT_LT(3 * size, kSize);
        EXPECT_FALSE(digest.submit({-1, 1, 1, 9})); // not where the last range ended
        EXPECT_FALSE(digest.submit({-1, 4 * size, kSize, 9})); // past the finished length
        for (std::int64_t k = 0; k < 4; ++k)
            results.push_back(digest.next());
        EXPECT_EQ(results[0].outcome.digest, expected(0, size));
        EXPECT_EQ(results[2].outcome.digest, expected(2 * size, size));
        for (std::size_t k = 0; k < 4; ++k)
            EXPECT_EQ(results[k].outcome.status, k < 3 ? Status::Done : Status::ShortFile) << k;
        EXPECT_EQ(digest.result().status, Status::ShortFile);
    }
    {
        SequentialDigest digest(-1, {true, true}, readAhead()); // cannot be duplicated
        ASSERT_TRUE(digest.submit({-1, 0, 0, 0}));
        EXPECT_EQ(digest.next().outcome.errorCode, EBADF);
    }
    MakeEndlessFile("endless");
    OpenFile endless("endless");
    const std::uint64_t before = BytesReadSoFar();
    SequentialDigest reading(endless.fd(), {true, true}, readAhead());
    reading.finish(std::uint64_t{1} << 40);
    ASSERT_TRUE(reading.submit({-1, 0, std::uint64_t{1} << 40, 0}));
    WaitUntilReadingBegan(before);
    const auto start = std::chrono::steady_clock::now();
    reading.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, kHangCeiling);
    EXPECT_EQ(reading.pending(), 0u);
    EXPECT_EQ(reading.next().outcome.status, Status::Stopped);
}

// Where the ranges do not cover the whole file: the file's digest does not wait for ranges that never come,
// bytes past the last range are the file's alone, and no range may begin after bytes it did not see.
TEST_P(SequentialRangesTest, SequentialDigestWholeFileBeyondItsRanges)
{
    OpenFile source("source");
    {
        // Ranges for the first half only, then the whole file's digest.
        SequentialDigest digest(source.fd(), {true, true}, readAhead(2, 4096, 4));
        digest.finish(kSize);
        for (std::uint64_t k = 0; k < 3; ++k)
            ASSERT_TRUE(digest.submit({-1, k * 5000, 5000, static_cast<std::int64_t>(k)}));
        for (std::uint64_t k = 0; k < 3; ++k)
            EXPECT_EQ(digest.next().outcome.digest, expected(k * 5000, 5000)) << k;
        const DigestOutcome whole = digest.result();
        ASSERT_EQ(whole.status, Status::Done);
        EXPECT_EQ(whole.digest, expected(0, kSize));
        EXPECT_FALSE(digest.submit({-1, 15000, 1, 9})); // the rest went by without ranges
    }
    {
        SequentialDigest digest(source.fd(), {true, true}, readAhead());
        digest.finish(kSize);
        EXPECT_EQ(digest.result().digest, expected(0, kSize)); // no ranges at all
    }
    {
        // An empty file has one range of no bytes (an empty source's one piece).
        OpenFile empty("empty", O_RDWR | O_CREAT | O_TRUNC);
        SequentialDigest digest(empty.fd(), {true, true}, readAhead());
        digest.finish(0);
        ASSERT_TRUE(digest.submit({-1, 0, 0, 7}));
        const DigestPool::Result range = digest.next();
        EXPECT_EQ(range.tag, 7);
        EXPECT_EQ(range.outcome.status, Status::Done);
        EXPECT_EQ(range.outcome.digest, test::Sha256Of(""));
        EXPECT_EQ(digest.result().digest, test::Sha256Of(""));
    }
    {
        // Stopped while the file is read and no range has come for its first bytes.
        SequentialDigest digest(source.fd(), {true, true}, readAhead());
        digest.finish(kSize);
        digest.stop();
        EXPECT_EQ(digest.result().status, Status::Stopped);
    }
    {
        // The copy's length turns out below what was read: the file's digest and every later range fail.
        OpenFile growing("growing", O_RDWR | O_CREAT | O_TRUNC);
        ASSERT_EQ(::write(growing.fd(), m_content.data(), kSize), static_cast<ssize_t>(kSize));
        SequentialDigest digest(growing.fd(), {true, true}, readAhead(2, 4096, 4));
        digest.makeReadable(kSize);
        ASSERT_TRUE(digest.submit({-1, 0, 1000, 0}));
        EXPECT_EQ(digest.next().outcome.digest, expected(0, 1000));
        digest.finish(500);
        const DigestOutcome whole = digest.result();
        EXPECT_EQ(whole.status, Status::ReadFailed);
        EXPECT_EQ(whole.errorCode, EINVAL);
    }
}

} // namespace
} // namespace pelk
