#pragma once

// The digest of a whole file from offset 0 and of the consecutive ranges it is cut into (a set's pieces),
// from one sequential read beside a copy. Reader threads read the file ahead into a ring of chunks; the
// hashing takes every chunk into the whole file's digest and into the ranges' digests, either on two threads
// (the whole file's, the run's only serial work, then does nothing else) or on one that hashes both messages
// together (Hasher::UpdateBoth). Each byte is read once.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "engine/digest/digest.h"
#include "engine/digest/digest_jobs.h"
#include "engine/write/page_aligned_buffer.h"

namespace pelk {

// What a SequentialDigest computes.
struct SequentialDigestParts {
    bool wholeFile = true; // result() gives the digest of the whole file
    bool ranges = false;   // submit() takes ranges, next() and tryNext() give their digests
};

// Where a SequentialDigest that computes both parts hashes them.
enum class SequentialHashing {
    ForProcessors, // Together on few processors, Apart on more (SequentialDigest::HashesTogether)
    Apart,         // a thread for each message
    Together       // one thread for both
};

// How a SequentialDigest reads and hashes the file. One reader copies out of the page cache about three
// times as fast as one SHA-256 stream hashes (into page-aligned chunks); a second one only adds hand-overs.
struct SequentialReadAhead {
    unsigned readers = 1;
    std::size_t chunkSize = kDigestChunkSize;
    // In the ring, read and not yet hashed by every part: 8 MiB, so that neither hasher waits for the other
    // while one is off its processor (on two processors a ring of 2 MiB made a checked division 1.4 times
    // slower than hashing the pieces apart).
    std::size_t chunks = 32;
    SequentialHashing hashing = SequentialHashing::ForProcessors;
};

class SequentialDigest {
public:
    using Parts = SequentialDigestParts;
    using ReadAhead = SequentialReadAhead;

    // Starts the threads on a duplicate of `fd`, which must be open for reading (a file being written:
    // O_RDWR); the caller may close its own. Nothing is read before makeReadable or finish allows it. A
    // descriptor that cannot be duplicated makes every result ReadFailed. Throws what starting a thread or
    // allocating throws.
    explicit SequentialDigest(int fd, Parts parts = {}, ReadAhead readAhead = {},
                              const DigestAlgorithm& algorithm = DefaultDigest());
    // Whether ForProcessors hashes both parts on one thread with `processors` to run on: together the two
    // messages take about two thirds of the processor time of two threads, but one thread that hashes both
    // is slower than one that hashes the whole file alone, which bounds a run on many processors.
    static bool HashesTogether(unsigned processors);
    // stop()
    ~SequentialDigest();
    SequentialDigest(const SequentialDigest&) = delete;
    SequentialDigest& operator=(const SequentialDigest&) = delete;

    // The first `bytes` bytes of the file are in place and may be read. Never lowers the mark.
    void makeReadable(std::uint64_t bytes);
    // The file is complete at `length` bytes (not below any mark given to makeReadable); the digest covers
    // exactly those. A length below bytes already read ends every digest as ReadFailed with EINVAL.
    void finish(std::uint64_t length);
    // Waits for the digest of the file's `length` bytes; no range is submitted afterwards. Called before
    // finish(), it stops the digest and returns Stopped instead of waiting for ever.
    DigestOutcome result();
    // Abandons every digest and joins the threads; result() is Stopped unless it had been computed already.
    void stop();

    // The ranges, driven as a DigestPool is (DigestQueue): results come back in the order submitted.
    std::size_t window() const { return kRangeWindow; }
    std::size_t pending() const;
    bool full() const { return pending() >= window(); }
    // Queues [job.offset, job.offset + job.length) of the file given at construction (job.fd is not used),
    // which must start where the last range ended, the first at 0, and lie within bytes made readable or
    // the finished length. False, and nothing queued, when full, stopped, or out of that order.
    [[nodiscard]] bool submit(const DigestPool::Job& job);
    DigestPool::Result next();
    std::optional<DigestPool::Result> tryNext();

private:
    static constexpr std::size_t kRangeWindow = DigestPool::kWindowPerWorker * DigestPool::kMostWorkers;

    struct Chunk {
        PageAlignedBuffer bytes;
        std::uint64_t sequence = 0;
        std::uint64_t offset = 0;
        std::size_t length = 0;
        bool read = false;             // its bytes are in place, or its read failed
        std::optional<DigestOutcome> failure; // ReadFailed or ShortFile
    };
    struct Range {
        DigestPool::Job job;
        std::uint64_t hashed = 0;
        std::optional<DigestOutcome> outcome; // once computed
    };

    void read(int fd);
    void hashWholeFile(bool ranges);
    void hashRanges();
    // Under the lock, on the thread that hashes both: the chunk's bytes into the whole file's digest and the
    // ranges' (waiting for ranges not yet submitted).
    void hashChunkTogether(const Chunk& chunk, std::unique_lock<std::mutex>& lock);
    // Under the lock: the oldest range not computed, if any; computing it once every byte is hashed.
    Range* openRange();
    void completeRange(Range& range);
    // Under the lock: whether a reader may take the next chunk, and the ring's chunk of a sequence number.
    bool mayReadNext() const;
    const Chunk* readChunk(std::uint64_t sequence) const;
    std::uint64_t oldestUnhashed() const;
    // Under the lock: every range not computed ends with `fault`, and so does every range submitted later.
    void endRanges(const DigestOutcome& fault);
    DigestPool::Result takeOldestRange();

    const Parts m_parts;
    const std::size_t m_chunkSize;
    bool m_together = false; // one thread hashes both parts
    mutable std::mutex m_mutex;
    std::condition_variable m_mayRead;   // readers wait for bytes and a free chunk
    std::condition_variable m_chunkRead; // the hashers wait for the next chunk, the range hasher for ranges
    std::condition_variable m_computed;  // the caller waits for results
    std::vector<Chunk> m_ring;
    std::uint64_t m_readable = 0;
    std::optional<std::uint64_t> m_length;
    std::uint64_t m_nextChunk = 0;  // sequence a reader takes next
    std::uint64_t m_taken = 0;      // bytes of the file taken by readers
    std::uint64_t m_wholeNext = 0;  // sequence the whole-file hasher hashes next
    std::uint64_t m_rangesNext = 0; // sequence the range hasher hashes next
    std::optional<DigestOutcome> m_failure; // of the whole run: no descriptor, or a length below bytes taken
    bool m_readFault = false;               // a chunk failed: no reader takes another
    std::optional<DigestOutcome> m_whole;
    std::unique_ptr<Hasher> m_wholeHasher;
    std::unique_ptr<Hasher> m_rangeHasher;
    std::deque<Range> m_ranges;             // submitted and not yet collected, oldest first
    std::uint64_t m_rangesOldest = 0;       // count of ranges collected
    std::uint64_t m_rangesComputed = 0;     // count of ranges computed, collected ones included
    std::uint64_t m_rangesEnd = 0;          // where the next range starts
    std::optional<DigestOutcome> m_rangesFault;
    bool m_noMoreRanges = false;
    bool m_stopping = false;
    std::vector<std::jthread> m_threads; // last: started when everything they use is in place
};

} // namespace pelk
