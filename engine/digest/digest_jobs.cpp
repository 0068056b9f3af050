/*
 * Computes digests of byte ranges of open files, on the calling thread or on a pool of workers.
 * The pool keeps its jobs in a ring of slots counted by three rising sequence numbers, m_oldest <=
 * m_nextStart <= m_nextFree: submit fills the slot at m_nextFree, a worker takes the one at
 * m_nextStart, and next and tryNext collect the one at m_oldest. Results therefore come back in
 * submission order, whichever worker ends first. m_mutex guards slots and counters and is released
 * while a range is hashed.
 */
#include "engine/digest/digest_jobs.h"

#include <algorithm>
#include <cerrno>
#include <new>

#include "platform/descriptor.h"
#include "platform/processors.h"

namespace pelk {
namespace {

using Status = DigestOutcome::Status;

// Builds successful outcomes too: HashInto uses it for Done, with the digest still empty.
DigestOutcome Failure(Status status, std::uint64_t bytesHashed, int errorCode)
{
    DigestOutcome outcome;
    outcome.status = status;
    outcome.bytesHashed = bytesHashed;
    outcome.errorCode = errorCode;
    return outcome;
}

// Feeds bytes [offset, offset + length) into `hasher`. Done (and bytesHashed == length) or why not.
DigestOutcome HashInto(Hasher& hasher, int fd, std::uint64_t offset, std::uint64_t length,
                       std::span<std::uint8_t> buffer, const std::stop_token& stop)
{
    std::uint64_t hashed = 0;
    while (hashed < length) {
        // Checked before each read, so a stop takes effect after at most one more buffer.
        if (stop.stop_requested())
            return Failure(Status::Stopped, hashed, 0);
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), length - hashed));
        const platform::Moved got = platform::ReadAt(fd, buffer.data(), want, offset + hashed);
        if (got.error != 0)
            return Failure(Status::ReadFailed, hashed, got.error);
        // No bytes and no error means the file ends before the range does.
        if (got.bytes == 0)
            return Failure(Status::ShortFile, hashed, 0);
        hasher.update(buffer.data(), got.bytes);
        hashed += got.bytes;
    }
    return Failure(Status::Done, hashed, 0);
}

// HashInto a fresh message of `hasher`, which is ready for the next one afterwards.
DigestOutcome DigestWith(Hasher& hasher, int fd, std::uint64_t offset, std::uint64_t length,
                         std::span<std::uint8_t> buffer, const std::stop_token& stop)
{
    DigestOutcome outcome = HashInto(hasher, fd, offset, length, buffer, stop);
    // Called after a failure too: finish() begins a new message, so the bytes of an abandoned
    // range stay out of the hasher's next digest.
    const Digest digest = hasher.finish();
    if (outcome.status == Status::Done)
        outcome.digest = digest;
    return outcome;
}

} // namespace

DigestOutcome DigestRange(int fd, std::uint64_t offset, std::uint64_t length, std::span<std::uint8_t> buffer,
                          std::stop_token stop, const DigestAlgorithm& algorithm)
{
    if (buffer.empty())
        return DigestRange(fd, offset, length, algorithm);
    try {
        const std::unique_ptr<Hasher> hasher = algorithm.start();
        return DigestWith(*hasher, fd, offset, length, buffer, stop);
    } catch (const std::bad_alloc&) {
        return Failure(Status::ReadFailed, 0, ENOMEM);
    }
}

DigestOutcome DigestRange(int fd, std::uint64_t offset, std::uint64_t length, const DigestAlgorithm& algorithm)
{
    try {
        // At least 1, since an empty buffer would send the two overloads calling each other
        // without end. A range longer than kDigestChunkSize is read in chunks of that size.
        const PageAlignedBuffer buffer(static_cast<std::size_t>(std::clamp<std::uint64_t>(length, 1, kDigestChunkSize)));
        return DigestRange(fd, offset, length, buffer.bytes(), {}, algorithm);
    } catch (const std::bad_alloc&) {
        return Failure(Status::ReadFailed, 0, ENOMEM);
    }
}

unsigned DigestPool::DefaultWorkerCount(unsigned most)
{
    const unsigned processors = platform::AvailableProcessors();
    // One less than the processors, within 1 and most: 8 processors give 4 workers with most = 4
    // and 7 with most = 16, and a single processor still gives 1.
    return std::clamp(processors > 1 ? processors - 1 : 1, 1u, std::max(most, 1u));
}

DigestPool::DigestPool(unsigned workers, std::size_t window, const DigestAlgorithm& algorithm)
{
    workers = std::max(workers, 1u);
    m_slots.resize(window > 0 ? window : kWindowPerWorker * workers);
    m_workerState.reserve(workers);
    for (unsigned i = 0; i < workers; ++i)
        m_workerState.push_back({PageAlignedBuffer(kDigestChunkSize), algorithm.start()});
    m_workers.reserve(workers);
    try {
        // Threads start once m_workerState is complete, because each holds a reference to its
        // element, which a growing vector could move.
        for (Worker& worker : m_workerState)
            m_workers.emplace_back([this, &worker](std::stop_token stop) { work(stop, worker); });
    } catch (...) {
        stop(); // the started workers wait for m_stopped, not for their own stop request
        throw;
    }
}

DigestPool::~DigestPool()
{
    stop();
}

std::size_t DigestPool::pending() const
{
    const std::lock_guard lock(m_mutex);
    return static_cast<std::size_t>(m_nextFree - m_oldest);
}

bool DigestPool::submit(const Job& job)
{
    const std::lock_guard lock(m_mutex);
    // A full window is refused. With 8 slots, m_oldest = 5 and m_nextFree = 13 nothing fits; once
    // job 5 is collected, 13 % 8 = 5 lands on its freed slot.
    if (m_stopped || m_nextFree - m_oldest >= m_slots.size())
        return false;
    Slot& slot = m_slots[m_nextFree % m_slots.size()];
    slot.job = job;
    // The worker reads through this duplicate, so the caller may close job.fd after submit
    // returns. If duplication fails, the slot is done at once and delivers the error in its turn.
    platform::Duplicate duplicate = platform::DuplicateDescriptor(job.fd);
    slot.copy = std::move(duplicate.copy);
    slot.outcome = duplicate.error != 0 ? Failure(Status::ReadFailed, 0, duplicate.error) : DigestOutcome{};
    slot.done = duplicate.error != 0;
    ++m_nextFree;
    m_queued.notify_one();
    return true;
}

DigestPool::Result DigestPool::next()
{
    std::unique_lock lock(m_mutex);
    if (m_oldest == m_nextFree)
        return {0, Failure(Status::Stopped, 0, 0)};
    m_computed.wait(lock, [this] { return m_slots[m_oldest % m_slots.size()].done; });
    return takeOldest();
}

std::optional<DigestPool::Result> DigestPool::tryNext()
{
    const std::lock_guard lock(m_mutex);
    if (m_oldest == m_nextFree || !m_slots[m_oldest % m_slots.size()].done)
        return std::nullopt;
    return takeOldest();
}

DigestPool::Result DigestPool::takeOldest()
{
    Slot& slot = m_slots[m_oldest++ % m_slots.size()];
    slot.done = false;
    // A range that failed at submission is collected without a worker ever taking it.
    m_nextStart = std::max(m_nextStart, m_oldest);
    return {slot.job.tag, slot.outcome};
}

void DigestPool::work(std::stop_token stop, Worker& worker)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_queued.wait(lock, [this] { return m_stopped || m_nextStart < m_nextFree; });
        if (m_stopped)
            return;
        Slot& slot = m_slots[m_nextStart++ % m_slots.size()];
        if (slot.done) // its descriptor could not be duplicated
            continue;
        const Job job = slot.job;
        platform::Descriptor copy = std::move(slot.copy);
        // Hashing runs unlocked so that submitting, collecting and other workers go on. The slot
        // remains this job's meanwhile: until it is done it cannot be collected and refilled.
        lock.unlock();
        const DigestOutcome outcome =
            DigestWith(*worker.hasher, copy.get(), job.offset, job.length, worker.buffer.bytes(), stop);
        copy.close();
        lock.lock();
        slot.outcome = outcome;
        slot.done = true;
        m_computed.notify_one();
    }
}

void DigestPool::stop()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopped = true;
    }
    m_queued.notify_all();
    for (std::jthread& worker : m_workers)
        worker.request_stop(); // ends the ranges being read
    for (std::jthread& worker : m_workers) {
        if (worker.joinable())
            worker.join();
    }
    const std::lock_guard lock(m_mutex);
    // The workers are joined, so none still writes to a slot. Clearing drops uncollected jobs with
    // their descriptors, and the equal counters leave the pool empty.
    for (std::uint64_t sequence = m_oldest; sequence < m_nextFree; ++sequence) {
        m_slots[sequence % m_slots.size()] = Slot{};
    }
    m_oldest = m_nextStart = m_nextFree;
}

} // namespace pelk
