/*
 * Works out the MD5 and CRC-32 figures that recovery files record for a set of open files.
 * ComputeChecksums lays out its jobs and result slots first, then runs the jobs in parallel: one
 * reads a whole file for its two MD5s, the others take a slice each through ChecksumOfSlice. A job
 * writes only to its own slots, so no lock is needed, and failures are gathered per file once the
 * jobs are over.
 */
#include "slice_checksums.h"

#include <algorithm>
#include <cerrno>
#include <memory>

#include "parallel.h"
#include "platform/descriptor.h"

namespace pelk::recovery {
namespace {

constexpr std::size_t kChunk = std::size_t{256} << 10;
constexpr std::uint64_t kHeadLength = 16384;

// A buffer for reading `length` bytes in chunks: no larger than they need.
std::unique_ptr<std::uint8_t[]> ChunkBuffer(std::uint64_t length)
{
    // The lower bound of 1 keeps an empty range from asking for an array of no elements: 10 bytes
    // get 10, 1 MiB gets 256 KiB.
    return std::make_unique_for_overwrite<std::uint8_t[]>(
        static_cast<std::size_t>(std::clamp<std::uint64_t>(length, 1, kChunk)));
}

// Feeds `length` bytes at `offset` to `consume` in chunks through a ChunkBuffer(length); false when a read
// failed or the file ended.
template <typename Consume>
bool ReadRange(int fd, std::uint64_t offset, std::uint64_t length, std::uint8_t* buffer, int& error,
               Consume&& consume)
{
    while (length > 0) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(length, kChunk));
        // A short read without an error means that the file ended, which leaves 0 in `error`.
        if (const platform::Moved read = platform::ReadFullyAt(fd, buffer, want, offset); read.bytes != want) {
            error = read.error;
            return false;
        }
        consume(buffer, want);
        offset += want;
        length -= want;
    }
    return true;
}

} // namespace

std::optional<SliceChecksum> ChecksumOfSlice(int fd, std::uint64_t offset, std::uint64_t length,
                                             std::uint64_t sliceSize)
{
    const auto buffer = ChunkBuffer(length);
    Md5 md5;
    std::uint32_t crc = 0;
    int error = 0;
    if (!ReadRange(fd, offset, length, buffer.get(), error, [&](const std::uint8_t* bytes, std::size_t count) {
            md5.add(bytes, count);
            crc = Crc32(crc, bytes, count);
        }))
        return std::nullopt;
    // The padding goes through the same running sums: the 2 bytes left for a 4-byte slice are
    // followed by 2 zeros. `length` must not exceed `sliceSize`, or this unsigned difference
    // wraps.
    md5.addZeros(sliceSize - length);
    return SliceChecksum{md5.finish(), Crc32Zeros(crc, sliceSize - length)};
}

std::vector<FileChecksums> ComputeChecksums(std::span<const OpenInput> files, std::uint64_t sliceSize,
                                            unsigned workers)
{
    // One job per whole file and one per slice, so that a few large files still keep every core busy.
    struct Job {
        std::size_t file;
        std::int64_t slice; // -1: the whole file
    };
    std::vector<FileChecksums> results(files.size());
    std::vector<Job> jobs;
    for (std::size_t f = 0; f < files.size(); ++f) {
        // Rounds up: 10 bytes in slices of 4 make (10 + 3) / 4 = 3 slices, the last of 2 bytes. An
        // empty file makes none and keeps only its whole-file job. `sliceSize` must not be zero.
        const std::uint64_t slices = (files[f].length + sliceSize - 1) / sliceSize;
        results[f].slices.resize(slices);
        jobs.push_back({f, -1});
        for (std::uint64_t s = 0; s < slices; ++s)
            jobs.push_back({f, static_cast<std::int64_t>(s)});
    }
    // -1 marks a job without a failure, since 0 already stands for a file that ended early.
    std::vector<int> failures(jobs.size(), -1);
    ParallelFor(jobs.size(), workers, [&](std::size_t j) {
        const Job& job = jobs[j];
        const OpenInput& file = files[job.file];
        FileChecksums& result = results[job.file];
        if (job.slice < 0) {
            const auto buffer = ChunkBuffer(file.length);
            Md5 whole;
            Md5 head;
            std::uint64_t seen = 0;
            int error = 0;
            if (!ReadRange(file.fd, file.offset, file.length, buffer.get(), error,
                           [&](const std::uint8_t* bytes, std::size_t count) {
                               whole.add(bytes, count);
                               // The first full chunk of 262144 bytes gives `head` its 16384 and
                               // later chunks add nothing; a file no longer than that gets two
                               // equal MD5s.
                               if (seen < kHeadLength)
                                   head.add(bytes, static_cast<std::size_t>(std::min<std::uint64_t>(
                                                       count, kHeadLength - seen)));
                               seen += count;
                           })) {
                failures[j] = error;
                return;
            }
            result.md5 = whole.finish();
            result.md5Of16k = head.finish();
            return;
        }
        const std::uint64_t offset = static_cast<std::uint64_t>(job.slice) * sliceSize;
        const std::optional<SliceChecksum> checksum =
            ChecksumOfSlice(file.fd, file.offset + offset, std::min(sliceSize, file.length - offset), sliceSize);
        if (!checksum)
            failures[j] = errno;
        else
            result.slices[static_cast<std::size_t>(job.slice)] = *checksum;
    });
    // Jobs stand in file order with the whole-file job first, so the error kept for a file is that
    // of its earliest job in this list, whichever thread failed first.
    for (std::size_t j = 0; j < jobs.size(); ++j) {
        if (failures[j] >= 0 && !results[jobs[j].file].readFailed) {
            results[jobs[j].file].readFailed = true;
            results[jobs[j].file].errorCode = failures[j];
        }
    }
    return results;
}

} // namespace pelk::recovery
