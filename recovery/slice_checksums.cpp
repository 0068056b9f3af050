/*
 * Computes MD5s and CRC-32s of whole files and of zero-padded slices by reading several streams in
 * step, so that their MD5s advance together in parallel lanes. StepReader does the reading and
 * passes each round of chunks to HashWholeFiles or ChecksumGroup, which feed the digests.
 * ComputeChecksums turns files into two kinds of jobs, whole files grouped by equal length and
 * groups of slices, and merges the results once all jobs are done. ChecksumSlices runs slice jobs
 * alone. Jobs share no output element, so they write their results without a lock.
 */
#include "slice_checksums.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <numeric>

#include "md5_lanes.h"
#include "parallel.h"
#include "platform/descriptor.h"
#include "platform/interruption.h"

namespace pelk::recovery {
namespace {

// Bytes each stream of a group reads at a time: sixteen streams take half a MiB.
constexpr std::size_t kChunk = std::size_t{32} << 10;
// Shorter than kChunk, so only the first chunk of a stream feeds the head digest.
constexpr std::uint64_t kHeadLength = 16384;

// Groups of `count` streams for `workers` threads: as wide as the lanes, narrower where that leaves threads
// idle.
std::size_t GroupSize(std::size_t count, unsigned workers)
{
    // Rounded up: 10 streams on 4 workers give (10 + 3) / 4 = 3 per group. The lower clamp keeps
    // the result at 1 when there are no streams, because callers divide by it.
    const std::size_t perWorker = (count + std::max(1u, workers) - 1) / std::max(1u, workers);
    return std::clamp<std::size_t>(perWorker, 1, Md5WidestLanes());
}

// Reads the group's streams in step, `length` bytes of each (the stream's own `available` of them from the
// file, zeros after), and hands every chunk to `consume` with a pointer to each stream's bytes. A stream whose
// read fails or ends early is marked in `failures` and read no further; its bytes are then zeros.
class StepReader {
public:
    // The buffer starts uninitialised; fill() writes or zeroes each byte of a chunk before it is
    // consumed.
    explicit StepReader(std::size_t streams)
        : m_buffer(std::make_unique_for_overwrite<std::uint8_t[]>(streams * kChunk))
        , m_pointers(streams)
    {
        for (std::size_t i = 0; i < streams; ++i)
            m_pointers[i] = m_buffer.get() + i * kChunk;
    }

    template <typename Source, typename Consume>
    void run(std::span<const Source> sources, std::uint64_t length, std::vector<int>& failures, Consume&& consume)
    {
        for (std::uint64_t done = 0; done < length;) {
            if (platform::InterruptingSignal() != 0) { // every stream stops short
                // A failure below zero means none so far, so streams that have already failed keep
                // their first error.
                for (int& failure : failures)
                    failure = failure < 0 ? EINTR : failure;
                return;
            }
            const auto now = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, length - done));
            for (std::size_t i = 0; i < sources.size(); ++i)
                fill(sources[i], done, now, i, failures[i]);
            consume(std::span<const std::uint8_t* const>(m_pointers), now, done);
            done += now;
        }
    }

private:
    template <typename Source>
    void fill(const Source& source, std::uint64_t done, std::size_t now, std::size_t i, int& failure)
    {
        std::uint8_t* into = m_buffer.get() + i * kChunk;
        std::size_t wanted = 0;
        // Testing the length before subtracting keeps the unsigned difference from wrapping. A
        // 40000-byte slice padded to 65536 gets 32768 bytes in the first round, then 7232 and
        // 25536 zeros.
        if (failure < 0 && source.length > done)
            wanted = static_cast<std::size_t>(std::min<std::uint64_t>(now, source.length - done));
        if (wanted > 0) {
            const platform::Moved read = platform::ReadFullyAt(source.fd, into, wanted, source.offset + done);
            if (read.bytes != wanted) {
                // An early end leaves error 0 here, which still counts as a failure because it is
                // not negative. Resetting `wanted` makes the memset below wipe the partly read
                // bytes too.
                failure = read.error;
                wanted = 0;
            }
        }
        std::memset(into + wanted, 0, now - wanted);
    }

    std::unique_ptr<std::uint8_t[]> m_buffer;
    std::vector<const std::uint8_t*> m_pointers;
};

// The whole and head MD5s of files of one length.
void HashWholeFiles(std::span<const OpenInput> files, std::span<FileChecksums* const> into)
{
    // The first file's length drives the reading for all, so the group must not be empty and its
    // files must have equal lengths; otherwise zeros or missing bytes would enter the digests.
    const std::uint64_t length = files.front().length;
    Md5Lanes whole(files.size());
    Md5Lanes head(files.size());
    std::vector<int> failures(files.size(), -1);
    StepReader(files.size())
        .run(files, length, failures,
             [&](std::span<const std::uint8_t* const> bytes, std::size_t count, std::uint64_t done) {
                 whole.add(bytes, count);
                 // The test keeps the subtraction from wrapping in later chunks. A file of 10000
                 // bytes adds just those, since the head is not padded.
                 if (done < kHeadLength)
                     head.add(bytes, static_cast<std::size_t>(std::min<std::uint64_t>(count, kHeadLength - done)));
             });
    const std::vector<Md5Digest> wholeDigests = whole.finish();
    const std::vector<Md5Digest> headDigests = head.finish();
    for (std::size_t i = 0; i < files.size(); ++i) {
        into[i]->md5 = wholeDigests[i];
        into[i]->md5Of16k = headDigests[i];
        if (failures[i] >= 0) {
            into[i]->readFailed = true;
            into[i]->errorCode = failures[i];
        }
    }
}

// Each stream runs for the full slice size, so a short last slice is hashed with its zero padding.
// After a failed read the checksum is still filled in but means nothing; `read` tells the two
// cases apart.
void ChecksumGroup(std::span<const SliceRange> slices, std::uint64_t sliceSize, std::span<SliceOutcome> into)
{
    Md5Lanes md5(slices.size());
    std::vector<std::uint32_t> crcs(slices.size(), 0);
    std::vector<int> failures(slices.size(), -1);
    StepReader(slices.size())
        .run(slices, sliceSize, failures,
             [&](std::span<const std::uint8_t* const> bytes, std::size_t count, std::uint64_t) {
                 md5.add(bytes, count);
                 for (std::size_t i = 0; i < slices.size(); ++i)
                     crcs[i] = Crc32(crcs[i], bytes[i], count);
             });
    const std::vector<Md5Digest> digests = md5.finish();
    for (std::size_t i = 0; i < slices.size(); ++i) {
        into[i].read = failures[i] < 0;
        into[i].error = failures[i] < 0 ? 0 : failures[i];
        into[i].checksum = {digests[i], crcs[i]};
    }
}

} // namespace

std::vector<SliceOutcome> ChecksumSlices(std::span<const SliceRange> slices, std::uint64_t sliceSize, unsigned workers)
{
    std::vector<SliceOutcome> outcomes(slices.size());
    const std::size_t group = GroupSize(slices.size(), workers);
    // With 10 slices in groups of 3 there are 4 jobs, the last holding one slice. Each job writes
    // only its own part of `outcomes`.
    ParallelFor((slices.size() + group - 1) / group, workers, [&](std::size_t g) {
        const std::size_t first = g * group;
        const std::size_t count = std::min(group, slices.size() - first);
        ChecksumGroup(slices.subspan(first, count), sliceSize, std::span(outcomes).subspan(first, count));
    });
    return outcomes;
}

std::vector<FileChecksums> ComputeChecksums(std::span<const OpenInput> files, std::uint64_t sliceSize, unsigned workers)
{
    std::vector<FileChecksums> results(files.size());
    struct Owner {
        std::size_t file;
        std::size_t slice;
    };
    std::vector<SliceRange> slices;
    std::vector<Owner> owners;
    for (std::size_t f = 0; f < files.size(); ++f) {
        // Rounded up, so 1000 bytes in slices of 400 make three, of 400, 400 and 200 bytes; an
        // empty file has none. The slice size must not be zero.
        const std::uint64_t count = (files[f].length + sliceSize - 1) / sliceSize;
        results[f].slices.resize(count);
        for (std::uint64_t s = 0; s < count; ++s) {
            const std::uint64_t at = s * sliceSize;
            slices.push_back({files[f].fd, files[f].offset + at, std::min(sliceSize, files[f].length - at)});
            owners.push_back({f, static_cast<std::size_t>(s)});
        }
    }
    // Jobs of a group of files of one length each (the set's pieces mostly share theirs) and of a group of
    // slices each, all on the same threads.
    const std::size_t group = GroupSize(files.size() + slices.size(), workers);
    std::vector<std::size_t> order(files.size());
    std::iota(order.begin(), order.end(), 0);
    // Sorting brings files of equal length together, as HashWholeFiles needs, so a group is closed
    // only when it is full or the length changes.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return files[a].length < files[b].length; });
    std::vector<std::vector<std::size_t>> fileGroups;
    for (const std::size_t f : order) {
        if (fileGroups.empty() || fileGroups.back().size() == group ||
            files[fileGroups.back().front()].length != files[f].length)
            fileGroups.emplace_back();
        fileGroups.back().push_back(f);
    }
    const std::size_t sliceGroups = (slices.size() + group - 1) / group;
    std::vector<SliceOutcome> outcomes(slices.size());
    ParallelFor(fileGroups.size() + sliceGroups, workers, [&](std::size_t job) {
        if (job < fileGroups.size()) {
            std::vector<OpenInput> members;
            std::vector<FileChecksums*> into;
            for (const std::size_t f : fileGroups[job]) {
                members.push_back(files[f]);
                into.push_back(&results[f]); // each file in one group only
            }
            return HashWholeFiles(members, into);
        }
        // Job numbers past the file groups stand for slice groups: with 2 file groups, job 3 is
        // slice group 1.
        const std::size_t first = (job - fileGroups.size()) * group;
        const std::size_t count = std::min(group, slices.size() - first);
        ChecksumGroup(std::span<const SliceRange>(slices).subspan(first, count), sliceSize,
                      std::span(outcomes).subspan(first, count));
    });
    // Runs after the jobs, since several slices may belong to one file and would race on its error
    // fields. An error from the whole-file pass is kept, then that of the earliest failed slice.
    for (std::size_t i = 0; i < slices.size(); ++i) {
        FileChecksums& result = results[owners[i].file];
        result.slices[owners[i].slice] = outcomes[i].checksum;
        if (!outcomes[i].read && !result.readFailed) {
            result.readFailed = true;
            result.errorCode = outcomes[i].error;
        }
    }
    return results;
}

} // namespace pelk::recovery
