#pragma once

// The Reed-Solomon code of the recovery files: recovery slice e is the sum over the input slices i of
// c_i^e * slice_i, where c_i = 2^n_i and n_i is the i-th exponent that shares no factor with 65535. Making
// recovery slices and rebuilding lost input slices are both "targets = matrix * sources" over slices of one
// size, which CodeSlices computes on every core, a stretch of every slice at a time, so that memory stays
// bounded whatever the slices' size and count.

#include <cstdint>
#include <span>
#include <vector>

#include "galois16.h"

namespace pelk::recovery {

// The constants c_i of the first `count` input slices (count at most kMostInputSlices).
std::vector<Gf16> InputSliceConstants(std::uint32_t count);

// A slice read from an open file: `length` bytes at `offset`, the rest of the slice zeros. fd < 0: all zeros.
struct SliceSource {
    int fd = -1;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};

// Where a computed slice goes: its first `length` bytes are written at `offset`. fd < 0: nowhere.
struct SliceTarget {
    int fd = -1;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};

struct CodingOutcome {
    enum class Status { Done, ReadFailed, ShortSource, WriteFailed, Interrupted };
    Status status = Status::Done;
    int errorCode = 0;
    std::size_t failedSource = 0; // for ReadFailed and ShortSource
};

// Computes targets[t] = sum over s of coefficients[t * sources.size() + s] * sources[s] over the first
// `bytes` bytes of every slice (a multiple of 4), on `workers` threads, with about `memoryBudget` bytes of
// buffers. Stops early when a read or write fails or the run is interrupted (platform/interruption.h).
CodingOutcome CodeSlices(std::span<const SliceSource> sources, std::span<const SliceTarget> targets,
                         std::span<const Gf16> coefficients, std::uint64_t bytes, unsigned workers,
                         std::size_t memoryBudget = std::size_t{32} << 20,
                         const RegionMultiplier& multiplier = FastestRegionMultiplier());

} // namespace pelk::recovery
