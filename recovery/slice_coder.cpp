/*
 * Computes target slices as sums of source slices, each multiplied by a Gf16 factor. Coding cuts
 * the slices into stretches and the targets into groups; each pair is a work item that workers
 * draw from a shared atomic counter. For an item, a worker reads the sources in batches, adds
 * their products into its own sum buffers and writes the sums out once all sources are in. The
 * first failure is recorded and stops the other workers at their next item, so targets may be left
 * partly written. Factors come from a CodingFactors object, either a ready matrix or powers
 * computed on demand.
 */
#include "slice_coder.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

#include "platform/descriptor.h"
#include "platform/interruption.h"

namespace pelk::recovery {
namespace {

constexpr std::size_t kSmallestStretch = 4096;
constexpr std::size_t kLargestStretch = std::size_t{1} << 20;
constexpr std::size_t kAlignment = 64;
// Sources read before they are added into the targets, which the region routine then passes over once.
constexpr std::size_t kSourceBatch = 4;
// The buffers of one worker when the budget allows: about the second-level cache of a core.
constexpr std::size_t kCacheBlock = std::size_t{1} << 20;

// Aligned operator new rather than std::aligned_alloc, which the Windows C library lacks.
struct AlignedFree {
    // Memory from aligned new must be released by the delete that takes the same alignment.
    void operator()(std::uint8_t* p) const { ::operator delete(p, std::align_val_t{kAlignment}); }
};
using Buffer = std::unique_ptr<std::uint8_t, AlignedFree>;

// Returns null instead of throwing when memory runs out, so that a worker thread can report it
// through fail().
Buffer Allocate(std::size_t bytes)
{
    return Buffer(static_cast<std::uint8_t*>(::operator new((bytes + kAlignment - 1) / kAlignment * kAlignment,
                                                            std::align_val_t{kAlignment}, std::nothrow)));
}

// False when a read failed; `got` falls short of `count` where the file ended first.
bool ReadAt(int fd, std::uint8_t* into, std::size_t count, std::uint64_t offset, std::size_t& got)
{
    const platform::Moved read = platform::ReadFullyAt(fd, into, count, offset);
    got = read.bytes;
    return read.error == 0;
}

bool WriteAt(int fd, const std::uint8_t* from, std::size_t count, std::uint64_t offset)
{
    return platform::WriteFullyAt(fd, from, count, offset).bytes == count;
}

class Coding {
public:
    Coding(std::span<const SliceSource> sources, std::span<const SliceTarget> targets, const CodingFactors& factors,
           std::uint64_t bytes, unsigned workers, std::size_t budget, const RegionMultiplier& multiplier)
        : m_sources(sources)
        , m_targets(targets)
        , m_factors(factors)
        , m_bytes(bytes)
        , m_multiplier(multiplier)
    {
        m_workers = std::max(1u, workers);
        // Each worker holds one stretch of every target of its group and of a batch of sources; a stretch is no
        // longer than a slice. They are sized to stay in the core's cache while every source of the batch is
        // added into every target, unless the budget is smaller.
        const std::size_t perWorker =
            std::max<std::size_t>(std::min(budget / m_workers, kCacheBlock), (kSourceBatch + 1) * kSmallestStretch);
        // With 1 MiB per worker and 20 targets, 1048576 / 24 is 43690, cut to a stretch of 40960.
        // That gives 25 slots, of which 4 hold sources, so one group could take 21 targets and is
        // capped at 20.
        const std::size_t perSlot = perWorker / (targets.size() + kSourceBatch);
        m_stretch = std::clamp(perSlot / kSmallestStretch * kSmallestStretch, kSmallestStretch, kLargestStretch);
        m_stretch = static_cast<std::size_t>(
            std::min<std::uint64_t>(m_stretch, (bytes + kAlignment - 1) / kAlignment * kAlignment));
        // With zero bytes the minimum above is 0, which would divide by zero below.
        m_stretch = std::max(m_stretch, kAlignment);
        // The subtraction cannot wrap: perWorker has room for at least kSourceBatch + 1 of the
        // smallest stretches, even when the budget is below that.
        m_group = std::max<std::size_t>(1, perWorker / m_stretch - kSourceBatch);
        m_group = std::min(m_group, targets.size());
        m_stretches = (bytes + m_stretch - 1) / m_stretch;
        // Short slices make fewer stretches than workers: the targets are split into more groups (each reads
        // the sources again) so that every worker has some.
        if (m_stretches > 0 && m_stretches < m_workers && !targets.empty()) {
            // With 8 workers, 2 stretches and 20 targets, 4 groups are wanted, so a group shrinks
            // to 5 targets and there are 2 * 4 = 8 items.
            const std::size_t groupsWanted = static_cast<std::size_t>((m_workers + m_stretches - 1) / m_stretches);
            m_group = std::min(m_group, (targets.size() + groupsWanted - 1) / groupsWanted);
        }
        m_groups = targets.empty() ? 1 : (targets.size() + m_group - 1) / m_group;
    }

    CodingOutcome run()
    {
        if (m_targets.empty() || m_bytes == 0)
            return {};
        std::vector<std::jthread> threads;
        for (unsigned i = 1; i < m_workers; ++i)
            threads.emplace_back([this] { work(); });
        work();
        // Destroying the jthreads joins them, so the outcome can be read afterwards without the
        // lock.
        threads.clear();
        return m_outcome;
    }

private:
    void fail(CodingOutcome outcome)
    {
        const std::lock_guard lock(m_failureMutex);
        // Only the first caller finds the flag unset, so later failures do not replace its
        // outcome.
        if (!m_failed.exchange(true))
            m_outcome = outcome;
    }

    void work()
    {
        Buffer inputs = Allocate(m_stretch * kSourceBatch);
        Buffer sums = Allocate(m_stretch * m_group);
        if (!inputs || !sums)
            return fail({CodingOutcome::Status::ReadFailed, ENOMEM, 0});
        std::vector<Gf16> columns(kSourceBatch * m_group);
        std::vector<Gf16> factors(kSourceBatch);
        std::array<const std::uint8_t*, kSourceBatch> batch{};
        for (std::size_t k = 0; k < kSourceBatch; ++k)
            batch[k] = inputs.get() + k * m_stretch;
        const std::uint64_t items = m_stretches * m_groups;
        for (std::uint64_t item = m_next++; item < items && !m_failed; item = m_next++) {
            if (platform::InterruptingSignal() != 0)
                return fail({CodingOutcome::Status::Interrupted, 0, 0});
            // All groups of one stretch have consecutive numbers: with 4 groups, item 6 is stretch
            // 1, group 2. No two items cover the same bytes of a target, so writes need no lock.
            const std::uint64_t start = item / m_groups * m_stretch;
            const std::size_t firstTarget = static_cast<std::size_t>(item % m_groups) * m_group;
            const std::size_t targetCount = std::min(m_group, m_targets.size() - firstTarget);
            const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(m_stretch, m_bytes - start));
            // The sums build up over all batches and the buffer still holds the previous item's,
            // so it must be cleared. Without any sources the targets are written as zeros.
            std::memset(sums.get(), 0, m_stretch * targetCount);
            for (std::size_t first = 0; first < m_sources.size(); first += kSourceBatch) {
                const std::size_t count = std::min(kSourceBatch, m_sources.size() - first);
                for (std::size_t k = 0; k < count; ++k) {
                    if (!read(first + k, start, length, inputs.get() + k * m_stretch))
                        return;
                    // Factors arrive by source, one row of m_group entries each; the loop below
                    // gathers them by target, so that each target's sum is passed over once per
                    // batch.
                    m_factors.column(first + k, firstTarget, std::span(columns).subspan(k * m_group, targetCount));
                }
                for (std::size_t t = 0; t < targetCount; ++t) {
                    for (std::size_t k = 0; k < count; ++k)
                        factors[k] = columns[k * m_group + t];
                    m_multiplier.multiplyAddSum(std::span(batch).first(count), std::span(factors).first(count),
                                                sums.get() + t * m_stretch, length);
                }
            }
            if (!write(firstTarget, targetCount, start, length, sums.get()))
                return;
        }
    }

    // The stretches of targets [first, first + count) at `start`, from `sums` (m_stretch bytes apart).
    bool write(std::size_t first, std::size_t count, std::uint64_t start, std::size_t length, const std::uint8_t* sums)
    {
        for (std::size_t t = 0; t < count; ++t) {
            // A target without a descriptor is computed but not written. A target of 5000 bytes
            // with stretches of 4096 gets 904 bytes from the second one, and none after that.
            const SliceTarget& target = m_targets[first + t];
            if (target.fd < 0 || start >= target.length)
                continue;
            const auto bytes = static_cast<std::size_t>(std::min<std::uint64_t>(length, target.length - start));
            if (!WriteAt(target.fd, sums + t * m_stretch, bytes, target.offset + start)) {
                fail({CodingOutcome::Status::WriteFailed, errno, 0});
                return false;
            }
        }
        return true;
    }

    // The stretch [start, start + length) of source s, zeros past its length.
    bool read(std::size_t s, std::uint64_t start, std::size_t length, std::uint8_t* into)
    {
        const SliceSource& source = m_sources[s];
        // Stays zero for a source without a descriptor or one that ends before this stretch; it
        // then counts as zeros and not as a short source.
        std::size_t wanted = 0;
        if (source.fd >= 0 && start < source.length)
            wanted = static_cast<std::size_t>(std::min<std::uint64_t>(length, source.length - start));
        std::size_t got = 0;
        if (wanted > 0 && !ReadAt(source.fd, into, wanted, source.offset + start, got)) {
            fail({CodingOutcome::Status::ReadFailed, errno, s});
            return false;
        }
        if (got < wanted) {
            fail({CodingOutcome::Status::ShortSource, 0, s});
            return false;
        }
        std::memset(into + wanted, 0, length - wanted);
        return true;
    }

    // The spans and references are borrowed, so what they refer to must outlive run().
    std::span<const SliceSource> m_sources;
    std::span<const SliceTarget> m_targets;
    const CodingFactors& m_factors;
    std::uint64_t m_bytes;
    const RegionMultiplier& m_multiplier;
    unsigned m_workers = 1;
    // A multiple of kAlignment, so each slot in the buffers starts aligned.
    std::size_t m_stretch = kSmallestStretch;
    std::size_t m_group = 1;
    std::size_t m_groups = 1;
    std::uint64_t m_stretches = 0;
    std::atomic<std::uint64_t> m_next{0};
    std::atomic<bool> m_failed{false};
    std::mutex m_failureMutex;
    CodingOutcome m_outcome;
};

// Reads a matrix stored target by target, with one entry per source: with 3 sources, target 2 and
// source 1 are at 2 * 3 + 1 = 7.
class MatrixFactors final : public CodingFactors {
public:
    MatrixFactors(std::span<const Gf16> coefficients, std::size_t sources)
        : m_coefficients(coefficients)
        , m_sources(sources)
    {
    }
    void column(std::size_t source, std::size_t firstTarget, std::span<Gf16> into) const override
    {
        for (std::size_t i = 0; i < into.size(); ++i)
            into[i] = m_coefficients[(firstTarget + i) * m_sources + source];
    }

private:
    std::span<const Gf16> m_coefficients;
    std::size_t m_sources;
};

} // namespace

// Each factor is the source's constant raised to the target's exponent, computed when asked for,
// so no matrix has to be held in memory.
void RecoveryFactors::column(std::size_t source, std::size_t firstTarget, std::span<Gf16> into) const
{
    for (std::size_t i = 0; i < into.size(); ++i)
        into[i] = GfPower(m_constants[source], m_exponents[firstTarget + i]);
}

std::vector<Gf16> InputSliceConstants(std::uint32_t count)
{
    std::vector<Gf16> constants;
    constants.reserve(count);
    // 65535 is 3 * 5 * 17 * 257, so the test keeps the exponents that share no factor with it: 1,
    // 2, 4, 7, 8 and so on. There are 2 * 4 * 16 * 256 = 32768 of them; a larger count gets just
    // these, so callers must not assume the size they asked for.
    for (std::uint32_t n = 1; constants.size() < count && n < 65535; ++n) {
        if (n % 3 != 0 && n % 5 != 0 && n % 17 != 0 && n % 257 != 0)
            constants.push_back(GfPower(2, n));
    }
    return constants;
}

CodingOutcome CodeSlices(std::span<const SliceSource> sources, std::span<const SliceTarget> targets,
                         const CodingFactors& factors, std::uint64_t bytes, unsigned workers, std::size_t memoryBudget,
                         const RegionMultiplier& multiplier)
{
    return Coding(sources, targets, factors, bytes, workers, memoryBudget, multiplier).run();
}

CodingOutcome CodeSlices(std::span<const SliceSource> sources, std::span<const SliceTarget> targets,
                         std::span<const Gf16> coefficients, std::uint64_t bytes, unsigned workers,
                         std::size_t memoryBudget, const RegionMultiplier& multiplier)
{
    // The temporary lasts until the whole call has returned, by which time the workers have been
    // joined.
    return CodeSlices(sources, targets, MatrixFactors(coefficients, sources.size()), bytes, workers, memoryBudget,
                      multiplier);
}

} // namespace pelk::recovery
