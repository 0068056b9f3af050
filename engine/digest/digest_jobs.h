#pragma once

// Digests of open files computed off the thread that copies them: of one byte range, and of many
// ranges on a few worker threads (sequential_digest.h has a whole file that may still be growing). Every
// reader uses pread, so the descriptor's offset, which a copy may be advancing, is never touched.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <thread>
#include <vector>

#include "engine/digest/digest.h"
#include "engine/write/page_aligned_buffer.h"
#include "platform/descriptor.h"

namespace pelk {

struct DigestOutcome {
    enum class Status {
        Done,       // digest holds the digest of the whole range
        ReadFailed, // a read (or duplicating the descriptor) failed; errorCode holds errno
        ShortFile,  // the file ended before the range did
        Stopped     // told to stop before the whole range was read
    };
    Status status = Status::Done;
    Digest digest;
    std::uint64_t bytesHashed = 0; // bytes read into the digest before it ended
    int errorCode = 0;
};

// Bytes read at once: large enough that the system calls cost little, small enough to stay in the cache.
inline constexpr std::size_t kDigestChunkSize = std::size_t{256} << 10;

// The digest of bytes [offset, offset + length) of the file open on `fd`, read in chunks through `buffer`
// (any size; kDigestChunkSize suits). Checks `stop` between chunks. A range past the end is ShortFile.
DigestOutcome DigestRange(int fd, std::uint64_t offset, std::uint64_t length, std::span<std::uint8_t> buffer,
                          std::stop_token stop = {}, const DigestAlgorithm& algorithm = DefaultDigest());
// The same through a buffer of its own.
DigestOutcome DigestRange(int fd, std::uint64_t offset, std::uint64_t length,
                          const DigestAlgorithm& algorithm = DefaultDigest());

// Digests of byte ranges of open files, computed by a few worker threads while the caller goes on; results
// come back in the order the ranges were submitted. At most window() ranges are submitted and not yet
// collected, so memory and open descriptors stay bounded however many ranges a run has. Used from one
// thread (the one that submits and collects).
class DigestPool {
public:
    struct Job {
        int fd = -1;
        std::uint64_t offset = 0;
        std::uint64_t length = 0;
        std::int64_t tag = 0; // the caller's, e.g. a piece number; handed back with the result
    };
    struct Result {
        std::int64_t tag = 0;
        DigestOutcome outcome;
    };

    // The processors this thread may run on (sched_getaffinity) less one for the copy, at least 1 and at
    // most `most`. kMostWorkers suits a run beside a copy: its sequential whole-file digest takes longer than
    // four workers need for the pieces, and more workers only contend for the queue when pieces are small.
    // Checking pieces alone, with no whole-file digest, gains up to about eight.
    static unsigned DefaultWorkerCount(unsigned most = kMostWorkers);
    static constexpr unsigned kMostWorkers = 4;

    // `window` 0 means kWindowPerWorker ranges per worker: a worker then finds the next small range queued
    // when it finishes one instead of sleeping until the caller submits it.
    static constexpr std::size_t kWindowPerWorker = 16;
    // Throws what starting a thread or allocating throws (std::system_error, std::bad_alloc).
    explicit DigestPool(unsigned workers = DefaultWorkerCount(), std::size_t window = 0,
                        const DigestAlgorithm& algorithm = DefaultDigest());
    // stop()
    ~DigestPool();
    DigestPool(const DigestPool&) = delete;
    DigestPool& operator=(const DigestPool&) = delete;

    std::size_t window() const { return m_slots.size(); }
    // Ranges submitted and not yet collected.
    std::size_t pending() const;
    bool full() const { return pending() >= window(); }

    // Queues a range. The descriptor is duplicated, so the caller may close its own at once; a failed
    // duplication becomes the range's ReadFailed result. False, and nothing queued, when full() or stopped:
    // collect with next() first.
    [[nodiscard]] bool submit(const Job& job);
    // The oldest uncollected result, waiting until it is computed. With nothing pending, Stopped at once.
    Result next();
    // The oldest uncollected result if it is computed already.
    std::optional<Result> tryNext();

    // Abandons every range queued or being read, drops the uncollected results and joins the workers;
    // pending() is 0 afterwards and submit() refuses. Safe to call more than once.
    void stop();

private:
    struct Slot {
        Job job;
        platform::Descriptor copy; // of job.fd, until a worker takes it
        bool done = false;
        DigestOutcome outcome;
    };
    struct Worker {
        PageAlignedBuffer buffer;
        std::unique_ptr<Hasher> hasher; // reused: setting a digest up costs more than hashing a small piece
    };
    void work(std::stop_token stop, Worker& worker);
    Result takeOldest();

    mutable std::mutex m_mutex;
    std::condition_variable m_queued;   // workers wait for a range
    std::condition_variable m_computed; // the caller waits for the oldest result
    std::vector<Slot> m_slots;          // ring indexed by sequence number modulo the window
    std::uint64_t m_oldest = 0;         // sequence of the oldest uncollected range
    std::uint64_t m_nextStart = 0;      // sequence of the next range a worker takes
    std::uint64_t m_nextFree = 0;       // sequence the next submitted range gets
    std::vector<Worker> m_workerState;  // one per worker thread, never reallocated once they run
    bool m_stopped = false;
    std::vector<std::jthread> m_workers;
};

} // namespace pelk
