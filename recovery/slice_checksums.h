#pragma once

// What the recovery files record about each protected file: its whole MD5, the MD5 of its first 16 KiB, and
// the MD5 and CRC-32 of every slice (the last one padded with zeros to the slice size). Many files' and
// slices' MD5s are computed side by side (md5_lanes.h), each thread reading a group of them in step.

#include <cstdint>
#include <span>
#include <vector>

#include "packets.h"

namespace pelk::recovery {

struct FileChecksums {
    Md5Digest md5{};
    Md5Digest md5Of16k{};
    std::vector<SliceChecksum> slices;
    bool readFailed = false; // a read failed or the file ended early; errorCode holds errno (0: ended early)
    int errorCode = 0;
};

struct OpenInput {
    int fd = -1;
    std::uint64_t length = 0;
    std::uint64_t offset = 0; // of the file's first byte in fd
};

// The checksums of every file in `files` with slices of `sliceSize` bytes, on `workers` threads.
std::vector<FileChecksums> ComputeChecksums(std::span<const OpenInput> files, std::uint64_t sliceSize,
                                            unsigned workers);

// A slice in an open file: `length` bytes at `offset` (the file's first byte in fd included), padded with
// zeros to the slice size.
struct SliceRange {
    int fd = -1;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};

struct SliceOutcome {
    SliceChecksum checksum{};
    bool read = false; // false: a read failed (error holds errno) or the file ended first (error 0)
    int error = 0;
};

// The checksums of every slice in `slices`, on `workers` threads.
std::vector<SliceOutcome> ChecksumSlices(std::span<const SliceRange> slices, std::uint64_t sliceSize, unsigned workers);

} // namespace pelk::recovery
