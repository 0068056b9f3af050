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

// The factors of the code: targets[t] = sum over s of factor(t, s) * sources[s], asked for one source and a
// group of consecutive targets at a time, so that a factor can be computed where it is used.
class CodingFactors {
public:
    virtual ~CodingFactors() = default;
    // into[i] = factor(firstTarget + i, source) for every i.
    virtual void column(std::size_t source, std::size_t firstTarget, std::span<Gf16> into) const = 0;
};

// The factors of recovery slices over input slices: factor(t, s) = constants[s] ^ exponents[t].
class RecoveryFactors final : public CodingFactors {
public:
    RecoveryFactors(std::span<const Gf16> constants, std::span<const std::uint32_t> exponents)
        : m_constants(constants), m_exponents(exponents)
    {
    }
    void column(std::size_t source, std::size_t firstTarget, std::span<Gf16> into) const override;

private:
    std::span<const Gf16> m_constants;
    std::span<const std::uint32_t> m_exponents;
};

struct CodingOutcome {
    enum class Status { Done, ReadFailed, ShortSource, WriteFailed, Interrupted };
    Status status = Status::Done;
    int errorCode = 0;
    std::size_t failedSource = 0; // for ReadFailed and ShortSource
};

// The buffers of every worker together: enough for stretches of tens of KiB of every target on every core,
// small beside the run's other memory.
inline constexpr std::size_t kCodingBudget = std::size_t{8} << 20;

// Computes targets[t] = sum over s of factors(t, s) * sources[s] over the first `bytes` bytes of every slice
// (a multiple of 4), on `workers` threads, with about `memoryBudget` bytes of buffers. Stops early when a
// read or write fails or the run is interrupted (platform/interruption.h).
CodingOutcome CodeSlices(std::span<const SliceSource> sources, std::span<const SliceTarget> targets,
                         const CodingFactors& factors, std::uint64_t bytes, unsigned workers,
                         std::size_t memoryBudget = kCodingBudget,
                         const RegionMultiplier& multiplier = FastestRegionMultiplier());
// The same with the factors as a matrix: factor(t, s) = coefficients[t * sources.size() + s].
CodingOutcome CodeSlices(std::span<const SliceSource> sources, std::span<const SliceTarget> targets,
                         std::span<const Gf16> coefficients, std::uint64_t bytes, unsigned workers,
                         std::size_t memoryBudget = kCodingBudget,
                         const RegionMultiplier& multiplier = FastestRegionMultiplier());

} // namespace pelk::recovery
