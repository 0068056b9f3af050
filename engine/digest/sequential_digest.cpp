#include "engine/digest/sequential_digest.h"

#include <algorithm>
#include <cerrno>

#include "platform/descriptor.h"
#include "platform/processors.h"

namespace pelk {
namespace {

using Status = DigestOutcome::Status;

DigestOutcome Ended(Status status, std::uint64_t bytesHashed, int errorCode = 0)
{
    DigestOutcome outcome;
    outcome.status = status;
    outcome.bytesHashed = bytesHashed;
    outcome.errorCode = errorCode;
    return outcome;
}

// Fills `length` bytes at `offset` into `into`; empty when they are all there, else why not.
std::optional<DigestOutcome> ReadFully(int fd, std::uint8_t* into, std::size_t length, std::uint64_t offset)
{
    for (std::size_t got = 0; got < length;) {
        const platform::Moved read = platform::ReadAt(fd, into + got, length - got, offset + got);
        if (read.error != 0)
            return Ended(Status::ReadFailed, 0, read.error);
        if (read.bytes == 0)
            return Ended(Status::ShortFile, 0);
        got += read.bytes;
    }
    return std::nullopt;
}

} // namespace

bool SequentialDigest::HashesTogether(unsigned processors)
{
    return processors <= 2;
}

SequentialDigest::SequentialDigest(int fd, Parts parts, ReadAhead readAhead, const DigestAlgorithm& algorithm)
    : m_parts(parts)
    , m_chunkSize(std::max<std::size_t>(readAhead.chunkSize, 1))
    , m_ring(std::max<std::size_t>(readAhead.chunks, 1))
    , m_wholeHasher(algorithm.start())
    , m_rangeHasher(algorithm.start())
{
    if (m_parts.wholeFile && m_parts.ranges) {
        m_together = readAhead.hashing == SequentialHashing::Together ||
                     (readAhead.hashing == SequentialHashing::ForProcessors &&
                      HashesTogether(platform::AvailableProcessors()));
    }
    for (Chunk& chunk : m_ring)
        chunk.bytes = PageAlignedBuffer(m_chunkSize);
    // Each reader has a descriptor of its own: reads at an offset through one may be serialised.
    std::vector<platform::Descriptor> copies;
    for (unsigned i = 0; i < std::max(readAhead.readers, 1u); ++i) {
        platform::Duplicate duplicate = platform::DuplicateDescriptor(fd);
        if (duplicate.error != 0) {
            m_whole = m_rangesFault = m_failure = Ended(Status::ReadFailed, 0, duplicate.error);
            return;
        }
        copies.push_back(std::move(duplicate.copy));
    }
    try {
        for (platform::Descriptor& copy : copies)
            m_threads.emplace_back([this, copy = std::move(copy)] { read(copy.get()); });
        if (m_together)
            m_threads.emplace_back([this] { hashWholeFile(true); });
        if (m_parts.wholeFile && !m_together)
            m_threads.emplace_back([this] { hashWholeFile(false); });
        if (m_parts.ranges && !m_together)
            m_threads.emplace_back([this] { hashRanges(); });
    } catch (...) {
        stop(); // the copies not handed to a reader close themselves
        throw;
    }
}

SequentialDigest::~SequentialDigest()
{
    stop();
}

void SequentialDigest::makeReadable(std::uint64_t bytes)
{
    const std::lock_guard lock(m_mutex);
    if (bytes > m_readable) {
        m_readable = bytes;
        m_mayRead.notify_all();
    }
}

void SequentialDigest::finish(std::uint64_t length)
{
    const std::lock_guard lock(m_mutex);
    m_length = length;
    if (length < m_taken && !m_failure)
        m_failure = Ended(Status::ReadFailed, 0, EINVAL);
    m_mayRead.notify_all();
    m_chunkRead.notify_all();
}

DigestOutcome SequentialDigest::result()
{
    std::unique_lock lock(m_mutex);
    m_noMoreRanges = true; // the rest of the file is no range's: the range hasher lets it go
    m_chunkRead.notify_all();
    if (!m_whole && (!m_length || !m_parts.wholeFile)) {
        lock.unlock();
        stop();
        lock.lock();
    }
    m_computed.wait(lock, [this] { return m_whole.has_value(); });
    return *m_whole;
}

void SequentialDigest::stop()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_mayRead.notify_all();
    m_chunkRead.notify_all();
    for (std::jthread& thread : m_threads) {
        if (thread.joinable())
            thread.join();
    }
    const std::lock_guard lock(m_mutex);
    if (!m_whole)
        m_whole = Ended(Status::Stopped, 0);
    m_ranges.clear(); // as a stopped pool, nothing is left to collect
    m_rangesOldest = m_rangesComputed = 0;
    m_computed.notify_all();
}

std::size_t SequentialDigest::pending() const
{
    const std::lock_guard lock(m_mutex);
    return m_ranges.size();
}

bool SequentialDigest::submit(const DigestPool::Job& job)
{
    const std::lock_guard lock(m_mutex);
    const std::uint64_t limit = m_length.value_or(m_readable);
    if (m_stopping || !m_parts.ranges || m_noMoreRanges || m_ranges.size() >= kRangeWindow ||
        job.offset != m_rangesEnd || job.length > limit - std::min(limit, job.offset))
        return false;
    Range& range = m_ranges.emplace_back(Range{job, 0, std::nullopt});
    m_rangesEnd += job.length;
    if (m_rangesFault) { // every range before it has ended so too
        range.outcome = *m_rangesFault;
        ++m_rangesComputed;
        m_computed.notify_all();
        return true;
    }
    m_chunkRead.notify_all();
    m_mayRead.notify_all(); // a range may need bytes short of a whole chunk
    return true;
}

DigestPool::Result SequentialDigest::next()
{
    std::unique_lock lock(m_mutex);
    if (m_ranges.empty())
        return {0, Ended(Status::Stopped, 0)};
    m_computed.wait(lock, [this] { return m_ranges.empty() || m_ranges.front().outcome.has_value(); });
    if (m_ranges.empty())
        return {0, Ended(Status::Stopped, 0)};
    return takeOldestRange();
}

std::optional<DigestPool::Result> SequentialDigest::tryNext()
{
    const std::lock_guard lock(m_mutex);
    if (m_ranges.empty() || !m_ranges.front().outcome)
        return std::nullopt;
    return takeOldestRange();
}

DigestPool::Result SequentialDigest::takeOldestRange()
{
    const DigestPool::Result result{m_ranges.front().job.tag, *m_ranges.front().outcome};
    m_ranges.pop_front();
    ++m_rangesOldest;
    return result;
}

std::uint64_t SequentialDigest::oldestUnhashed() const
{
    std::uint64_t oldest = m_nextChunk;
    if (m_parts.wholeFile && !m_whole)
        oldest = std::min(oldest, m_wholeNext);
    if (m_parts.ranges && !m_rangesFault)
        oldest = std::min(oldest, m_rangesNext);
    return oldest;
}

bool SequentialDigest::mayReadNext() const
{
    if (m_nextChunk >= oldestUnhashed() + m_ring.size())
        return false;
    const std::uint64_t limit = m_length.value_or(m_readable);
    if (limit <= m_taken)
        return false;
    // Less than a chunk of a growing file would cost a wake-up per small piece, unless a range waits for it.
    return limit - m_taken >= m_chunkSize || m_length || m_rangesEnd > m_taken;
}

const SequentialDigest::Chunk* SequentialDigest::readChunk(std::uint64_t sequence) const
{
    if (sequence >= m_nextChunk)
        return nullptr;
    const Chunk& chunk = m_ring[sequence % m_ring.size()];
    return chunk.sequence == sequence && chunk.read ? &chunk : nullptr;
}

void SequentialDigest::read(int fd)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_mayRead.wait(lock, [this] { return m_stopping || m_failure || m_readFault || mayReadNext(); });
        if (m_stopping || m_failure || m_readFault)
            break;
        Chunk& chunk = m_ring[m_nextChunk % m_ring.size()];
        chunk.sequence = m_nextChunk++;
        chunk.offset = m_taken;
        chunk.length = static_cast<std::size_t>(std::min<std::uint64_t>(m_chunkSize, m_length.value_or(m_readable) - m_taken));
        chunk.read = false;
        m_taken += chunk.length;
        lock.unlock();
        std::optional<DigestOutcome> fault = ReadFully(fd, chunk.bytes.data(), chunk.length, chunk.offset);
        lock.lock();
        chunk.failure = fault;
        chunk.read = true;
        m_readFault = m_readFault || fault.has_value(); // the hashers meet it at its place in the file
        m_chunkRead.notify_all();
    }
}

// The whole file's digest, chunk by chunk in order; with `ranges`, the ranges' digests from the same chunks
// (on few processors one thread hashing both beats two threads that each wait for the other).
void SequentialDigest::hashWholeFile(bool ranges)
{
    std::uint64_t hashed = 0;
    DigestOutcome outcome;
    std::unique_lock lock(m_mutex);
    for (;;) {
        const Chunk* chunk = nullptr;
        m_chunkRead.wait(lock, [&] {
            chunk = readChunk(m_wholeNext);
            return chunk || (m_stopping && m_wholeNext >= m_nextChunk) || m_failure || (m_length && hashed == *m_length);
        });
        // A chunk that failed is left where it is: the ranges meet it.
        if (chunk && chunk->failure) {
            outcome = *chunk->failure;
            outcome.bytesHashed = hashed;
            break;
        }
        // Told to stop, it still hashes the chunks taken by then, at most the ring, so that bytesHashed tells
        // how far the reading had come.
        if (chunk) {
            if (ranges) {
                hashChunkTogether(*chunk, lock);
                ++m_rangesNext;
            } else {
                lock.unlock();
                m_wholeHasher->update(chunk->bytes.data(), chunk->length);
                lock.lock();
            }
            hashed += chunk->length;
            ++m_wholeNext;
            m_mayRead.notify_all();
            continue;
        }
        if (m_stopping) {
            outcome = Ended(Status::Stopped, hashed);
            break;
        }
        if (m_failure) {
            outcome = *m_failure;
            outcome.bytesHashed = hashed;
            break;
        }
        outcome = Ended(Status::Done, hashed);
        outcome.digest = m_wholeHasher->finish();
        break;
    }
    m_whole = outcome;
    m_computed.notify_all();
    m_mayRead.notify_all(); // it holds no chunk any more
    if (ranges) {
        lock.unlock();
        // What the ranges still need: their end at a failure, or ranges of no bytes after the last chunk.
        hashRanges();
    }
}

void SequentialDigest::endRanges(const DigestOutcome& fault)
{
    m_rangesFault = fault;
    for (std::size_t i = static_cast<std::size_t>(m_rangesComputed - m_rangesOldest); i < m_ranges.size(); ++i) {
        m_ranges[i].outcome = fault;
        m_ranges[i].outcome->bytesHashed = m_ranges[i].hashed;
    }
    m_rangesComputed = m_rangesOldest + m_ranges.size();
    m_computed.notify_all();
    m_mayRead.notify_all(); // it holds no chunk any more
}

SequentialDigest::Range* SequentialDigest::openRange()
{
    const auto first = static_cast<std::size_t>(m_rangesComputed - m_rangesOldest);
    return first < m_ranges.size() ? &m_ranges[first] : nullptr;
}

void SequentialDigest::completeRange(Range& range)
{
    range.outcome = Ended(Status::Done, range.hashed);
    range.outcome->digest = m_rangeHasher->finish();
    ++m_rangesComputed;
    m_computed.notify_all();
}

void SequentialDigest::hashRanges()
{
    std::size_t inChunk = 0; // bytes of the chunk m_rangesNext already hashed
    std::unique_lock lock(m_mutex);
    for (;;) {
        const Chunk* chunk = nullptr;
        Range* range = nullptr; // the oldest not computed
        m_chunkRead.wait(lock, [&] {
            range = openRange();
            chunk = readChunk(m_rangesNext);
            return m_stopping || (range && range->hashed == range->job.length) ||
                   (chunk && (range || m_noMoreRanges || chunk->failure)) || (!chunk && m_failure);
        });
        if (m_stopping)
            return;
        if (range && range->hashed == range->job.length) {
            completeRange(*range);
            continue;
        }
        if (!chunk || chunk->failure) {
            endRanges(chunk ? *chunk->failure : *m_failure);
            m_chunkRead.wait(lock, [this] { return m_stopping; });
            return;
        }
        std::size_t count = chunk->length - inChunk;
        if (range) {
            count = static_cast<std::size_t>(std::min<std::uint64_t>(count, range->job.length - range->hashed));
            const std::uint8_t* from = chunk->bytes.data() + inChunk;
            lock.unlock();
            m_rangeHasher->update(from, count);
            lock.lock();
            range->hashed += count; // still there: only computed ranges are collected
        }
        inChunk += count;
        if (inChunk == chunk->length) {
            inChunk = 0;
            ++m_rangesNext;
            m_mayRead.notify_all();
        }
    }
}

void SequentialDigest::hashChunkTogether(const Chunk& chunk, std::unique_lock<std::mutex>& lock)
{
    for (std::size_t at = 0; at < chunk.length;) {
        Range* range = nullptr;
        m_chunkRead.wait(lock, [&] {
            range = openRange();
            return range || m_noMoreRanges || m_rangesFault || m_stopping || m_failure;
        });
        const std::uint8_t* from = chunk.bytes.data() + at;
        std::size_t count = chunk.length - at;
        // Past the last range, or once the run stops or fails, the bytes are the whole file's alone; no range
        // submitted later may begin after bytes it did not see.
        if (!range || m_stopping) {
            if (!range && m_failure && !m_rangesFault)
                endRanges(*m_failure);
            lock.unlock();
            m_wholeHasher->update(from, count);
            lock.lock();
            at += count;
            continue;
        }
        count = static_cast<std::size_t>(std::min<std::uint64_t>(count, range->job.length - range->hashed));
        lock.unlock();
        Hasher::UpdateBoth(*m_wholeHasher, *m_rangeHasher, from, count);
        lock.lock();
        range->hashed += count; // still there: only computed ranges are collected
        at += count;
        if (range->hashed == range->job.length)
            completeRange(*range);
    }
}

} // namespace pelk
