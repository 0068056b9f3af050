/*
 * Checks the protected files slice by slice against their recorded checksums, then recomputes the
 * bad slices from the good ones and the recovery slices by solving a linear system over a 16-bit
 * Galois field. Assess opens the files and marks the good slices. Rebuild takes that result with
 * the same RecoveryData, numbers the slices, picks and inverts a matrix, copies good slices into
 * pending files, computes the lost ones and proves the result. The file index is shared
 * throughout: entry f of the assessment's files, of its open files, of the described files and of
 * the target descriptors is the same file.
 */
#include "rebuild.h"

#include <algorithm>
#include <cerrno>
#include <memory>

#include "parallel.h"
#include "platform/descriptor.h"
#include "platform/interruption.h"
#include "slice_checksums.h"
#include "slice_coder.h"

namespace pelk::recovery {
namespace {

// `file` indexes Assessment::files and the lists parallel to it; `slice` counts from 0 within that
// file, not across the set.
struct SliceAt {
    std::size_t file;
    std::uint64_t slice;
};

// The last slice of a file may be short: for a length of 10 and a slice size of 4, slices 0 and 1
// give 4 and slice 2 gives 10 - 8 = 2. The slice must start inside the file, or the unsigned
// subtraction wraps.
std::uint64_t SliceLength(const FileCondition& file, std::uint64_t slice, std::uint64_t sliceSize)
{
    return std::min(sliceSize, file.length - slice * sliceSize);
}

// Picks, from the recovery slices' rows (row k: constants[j]^exponent_k), `columns` independent rows and
// returns them with the inverse of the square matrix they make; empty when there are not enough.
struct Solution {
    // Indices into the exponents, and so into RecoveryData::recoverySlices, in the order taken;
    // column k of the inverse belongs to rows[k].
    std::vector<std::size_t> rows;
    std::vector<Gf16> inverse; // columns x columns, row-major: missing slice j = sum_k inverse[j][k] * rhs_k
};

// Works in two passes: an elimination that takes rows greedily, in the order given, until there
// are n independent ones, then an inversion of those rows built afresh. Two recovery slices with
// equal exponents give equal rows, so the second reduces to zeros and is passed over.
std::optional<Solution> Solve(const std::vector<Gf16>& constants, const std::vector<std::uint32_t>& exponents)
{
    const std::size_t n = constants.size();
    Solution solution;
    std::vector<std::vector<Gf16>> basis; // reduced rows, each with a pivot of 1
    std::vector<std::size_t> pivots;
    for (std::size_t k = 0; k < exponents.size() && solution.rows.size() < n; ++k) {
        std::vector<Gf16> row(n);
        for (std::size_t j = 0; j < n; ++j)
            row[j] = GfPower(constants[j], exponents[k]);
        // The order matters: a basis row is zero at the pivots of the rows before it, so
        // subtracting it cannot bring back an entry that was cleared earlier.
        for (std::size_t b = 0; b < basis.size(); ++b) {
            const Gf16 factor = row[pivots[b]];
            if (factor == 0)
                continue;
            // Addition and subtraction are both XOR in this field, and the basis row has 1 at its
            // pivot, so this turns the row's entry there into 0.
            for (std::size_t j = 0; j < n; ++j)
                row[j] ^= GfMultiply(factor, basis[b][j]);
        }
        const auto pivot = std::find_if(row.begin(), row.end(), [](Gf16 v) { return v != 0; });
        if (pivot == row.end())
            continue; // depends on the rows taken already
        // Taken before the loop, which overwrites the pivot entry itself.
        const Gf16 scale = GfInverse(*pivot);
        for (Gf16& v : row)
            v = GfMultiply(v, scale);
        // The iterator is turned into a column number before the row is moved away.
        pivots.push_back(static_cast<std::size_t>(pivot - row.begin()));
        basis.push_back(std::move(row));
        solution.rows.push_back(k);
    }
    if (solution.rows.size() < n)
        return std::nullopt;

    // Gauss-Jordan on the chosen rows with the identity beside them.
    std::vector<Gf16> a(n * n);
    // Starts as the identity; every row operation on `a` is repeated here, so when `a` has become
    // the identity this holds its inverse.
    std::vector<Gf16> inverse(n * n);
    for (std::size_t r = 0; r < n; ++r) {
        for (std::size_t j = 0; j < n; ++j)
            a[r * n + j] = GfPower(constants[j], exponents[solution.rows[r]]);
        inverse[r * n + r] = 1;
    }
    // After step c, column c of `a` is 1 in row c and 0 in the others, and the columns before it
    // stay that way.
    for (std::size_t c = 0; c < n; ++c) {
        std::size_t p = c;
        // Any nonzero entry will do as a pivot: field arithmetic is exact, so there is no rounding
        // to keep small by choosing the largest.
        while (p < n && a[p * n + c] == 0)
            ++p;
        if (p == n)
            return std::nullopt;
        if (p != c) {
            for (std::size_t j = 0; j < n; ++j) {
                std::swap(a[p * n + j], a[c * n + j]);
                std::swap(inverse[p * n + j], inverse[c * n + j]);
            }
        }
        const Gf16 scale = GfInverse(a[c * n + c]);
        for (std::size_t j = 0; j < n; ++j) {
            a[c * n + j] = GfMultiply(a[c * n + j], scale);
            inverse[c * n + j] = GfMultiply(inverse[c * n + j], scale);
        }
        for (std::size_t r = 0; r < n; ++r) {
            // Copied out first, because the loop below sets this very entry to 0 at j == c and the
            // later columns still need the factor.
            const Gf16 factor = a[r * n + c];
            if (r == c || factor == 0)
                continue;
            for (std::size_t j = 0; j < n; ++j) {
                a[r * n + j] ^= GfMultiply(factor, a[c * n + j]);
                inverse[r * n + j] ^= GfMultiply(factor, inverse[c * n + j]);
            }
        }
    }
    // The rows were permuted only among themselves: inverse maps the chosen rows, in order, to the columns.
    solution.inverse = std::move(inverse);
    return solution;
}

// Copies to the same offset it reads from, in pieces of up to 256 KiB: 600 KiB goes as 256, 256
// and 88. `error` is set only on failure, and the pieces copied before it stay in `to`.
bool CopyRange(int from, int to, std::uint64_t offset, std::uint64_t length, int& error)
{
    constexpr std::size_t kChunk = std::size_t{256} << 10;
    auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(kChunk);
    while (length > 0) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, length));
        // A read can fall short without an error when the file ends early, as when it shrank after
        // it was assessed; EIO then stands in so that the caller gets a nonzero code.
        if (const platform::Moved read = platform::ReadFullyAt(from, buffer.get(), want, offset); read.bytes != want) {
            error = read.error != 0 ? read.error : EIO;
            return false;
        }
        if (const platform::Moved written = platform::WriteFullyAt(to, buffer.get(), want, offset);
            written.bytes != want) {
            error = written.error;
            return false;
        }
        offset += want;
        length -= want;
    }
    return true;
}

} // namespace

// An empty file has no slices and so gives 0, even when it is absent; whole() therefore compares
// the actual length too.
std::uint32_t FileCondition::missingSlices() const
{
    return static_cast<std::uint32_t>(std::count(goodSlices.begin(), goodSlices.end(), false));
}

// Returns the first file of that name, or null. The pointer leads into `files` and dies with the
// assessment or when that vector reallocates.
const FileCondition* Assessment::find(const std::string& name) const
{
    for (const FileCondition& file : files) {
        if (file.name == name)
            return &file;
    }
    return nullptr;
}

// Queues the slices worth reading from all files first, then checksums them in one call so that
// the threads share the whole set's work. A result with `usable` false says nothing about the
// files, and its missingSlices stays 0, so callers must look at `usable` first.
Assessment Assess(const platform::Folder& folder, const RecoveryData& data, unsigned workers)
{
    Assessment assessment;
    assessment.recoverySlices = static_cast<std::uint32_t>(data.recoverySlices.size());
    if (!data.setId || std::any_of(data.described.begin(), data.described.end(),
                                   [](const DescribedFile& file) { return !file.description; }))
        return assessment;
    assessment.usable = true;
    std::vector<SliceAt> toCheck;
    std::uint64_t totalSlices = 0;
    for (const DescribedFile& described : data.described) {
        FileCondition& condition = assessment.files.emplace_back();
        condition.name = described.description->name;
        condition.length = described.description->length;
        // Rounds up: 10 bytes in slices of 4 make (10 + 3) / 4 = 3 slices, and an empty file makes
        // none.
        const std::uint64_t slices = (condition.length + data.sliceSize - 1) / data.sliceSize;
        totalSlices += slices;
        // All slices start as missing. The cap keeps a huge described length from sizing this
        // vector; where it cuts the count, the total is over the limit too and the assessment ends
        // up unusable.
        condition.goodSlices.assign(static_cast<std::size_t>(std::min<std::uint64_t>(slices, kMostInputSlices)), false);
        // Added before any `continue`, even for a file that is never opened, so that `opened`
        // keeps the same indices as `files`.
        platform::File& file = assessment.opened.emplace_back();
        if (!IsPlainFileName(condition.name) || totalSlices > kMostInputSlices)
            continue;
        file = folder.openForReading(condition.name);
        const std::optional<platform::FileInfo> info = file.isOpen() ? file.status() : std::nullopt;
        if (!info || !info->isRegular) {
            file = platform::File();
            continue;
        }
        condition.actualLength = info->size;
        if (!described.checksums)
            continue; // nothing to tell its slices by: all are rebuilt
        for (std::uint64_t s = 0; s < slices; ++s) {
            // A slice is queued if its full extent lies in the file, or if the file has at least
            // the described length, which admits a short last slice. With length 10 and slices of
            // 4, a file of 10 bytes queues all three; one of 9 queues 0 and 1, and slice 2 stays
            // missing.
            if ((s + 1) * data.sliceSize <= info->size || condition.length <= info->size)
                toCheck.push_back({assessment.files.size() - 1, s});
        }
    }
    if (totalSlices > kMostInputSlices) {
        assessment.usable = false;
        return assessment;
    }
    std::vector<SliceRange> ranges;
    // Built in the order of `toCheck`, so that outcome i below belongs to toCheck[i].
    for (const auto& [f, s] : toCheck)
        ranges.push_back({assessment.opened[f].descriptor(), s * data.sliceSize,
                          SliceLength(assessment.files[f], s, data.sliceSize)});
    const std::vector<SliceOutcome> found = ChecksumSlices(ranges, data.sliceSize, workers);
    for (std::size_t i = 0; i < toCheck.size(); ++i) {
        const auto& [f, s] = toCheck[i];
        // Dereferencing the checksums is sound here because files without them queued no slices.
        assessment.files[f].goodSlices[s] = found[i].read && found[i].checksum == (*data.described[f].checksums)[s];
    }
    for (const FileCondition& condition : assessment.files)
        assessment.missingSlices += condition.missingSlices();
    return assessment;
}

namespace {

RebuildOutcome Failed(RebuildOutcome::Status status, const std::string& file, int error)
{
    RebuildOutcome failure;
    failure.status = status;
    failure.file = file;
    failure.errorCode = error;
    return failure;
}

// Every slice of the set in order, with its constant: the ones to rebuild, and the good ones to read.
struct SliceInventory {
    // Parallel to missingConstants, as `sources` is to knownConstants until Coefficients appends
    // the recovery slices to `sources`.
    std::vector<SliceAt> missing;
    std::vector<Gf16> missingConstants;
    std::vector<SliceSource> sources;
    std::vector<Gf16> knownConstants;
};

// A slice's constant depends on its position in the whole set, so `index` runs on across files and
// advances for good and missing slices alike. Skipping a file here would shift the constants of
// all that follow.
SliceInventory TakeInventory(const RecoveryData& data, const Assessment& assessment)
{
    SliceInventory slices;
    std::uint32_t total = 0;
    for (const FileCondition& condition : assessment.files)
        total += static_cast<std::uint32_t>(condition.goodSlices.size());
    const std::vector<Gf16> constants = InputSliceConstants(total);
    std::uint32_t index = 0;
    for (std::size_t f = 0; f < assessment.files.size(); ++f) {
        const FileCondition& condition = assessment.files[f];
        for (std::uint64_t s = 0; s < condition.goodSlices.size(); ++s, ++index) {
            if (condition.goodSlices[s]) {
                slices.sources.push_back({assessment.opened[f].descriptor(), s * data.sliceSize,
                                          SliceLength(condition, s, data.sliceSize)});
                slices.knownConstants.push_back(constants[index]);
            } else {
                slices.missing.push_back({f, s});
                slices.missingConstants.push_back(constants[index]);
            }
        }
    }
    return slices;
}

// A pending file in `outcome` for each file to write, holding its good slices already; `targetFd` gets
// their descriptors (-1 for a file left alone). A failure, or none.
std::optional<RebuildOutcome> OpenTargets(const platform::Folder& folder, const RecoveryData& data,
                                          const Assessment& assessment,
                                          const std::function<bool(const std::string&)>& mayWrite,
                                          mode_t permissions, RebuildOutcome& outcome, std::vector<int>& targetFd)
{
    targetFd.assign(assessment.files.size(), -1);
    for (std::size_t f = 0; f < assessment.files.size(); ++f) {
        const FileCondition& condition = assessment.files[f];
        // A whole file is left alone. A refused one is too, but its missing slices stay among the
        // unknowns, since the recovery slices mix them in.
        if (condition.whole() || !mayWrite(condition.name))
            continue;
        platform::PendingFile file = platform::PendingFile::Create(
            folder, permissions, platform::PendingFile::Access::ReadWrite, condition.name);
        if (!file.isOpen())
            return Failed(RebuildOutcome::Status::WriteFailed, condition.name, file.errorCode());
        if (!file.file().cutBackTo(condition.length))
            return Failed(RebuildOutcome::Status::WriteFailed, condition.name, errno);
        for (std::uint64_t s = 0; s < condition.goodSlices.size(); ++s) {
            int error = 0;
            if (condition.goodSlices[s] &&
                !CopyRange(assessment.opened[f].descriptor(), file.file().descriptor(), s * data.sliceSize,
                           SliceLength(condition, s, data.sliceSize), error))
                return Failed(RebuildOutcome::Status::ReadFailed, condition.name, error);
        }
        // The pending file moves into `outcome`, which owns it from here on; the descriptor is
        // good only while `outcome` lives.
        targetFd[f] = file.file().descriptor();
        outcome.files.push_back({condition.name, std::move(file)});
    }
    return std::nullopt;
}

// missing_j = sum_k inverse[j][k] * (recovery_k + sum_i c_i^e_k * known_i): one matrix over the known slices
// and the chosen recovery slices, which join `slices.sources`.
std::vector<Gf16> Coefficients(const RecoveryData& data, SliceInventory& slices, const Solution& solution,
                               const std::vector<std::uint32_t>& exponents, unsigned workers)
{
    const std::size_t m = slices.missing.size();
    // Taken before the recovery slices are appended: columns below `known` are good slices, and
    // column known + k is the recovery slice of solution.rows[k].
    const std::size_t known = slices.sources.size();
    for (const std::size_t row : solution.rows) {
        const RecoverySliceRef& slice = data.recoverySlices[row];
        slices.sources.push_back({data.files[slice.file].descriptor(), slice.dataOffset, data.sliceSize});
    }
    const std::size_t width = slices.sources.size();
    // By blocks of known slices, each power computed once where it is used: a matrix of the powers would
    // be as large as the coefficients.
    std::vector<Gf16> coefficients(m * width);
    constexpr std::size_t kBlock = 1024;
    // Blocks cover separate columns, so threads never write the same coefficient and need no lock.
    // 2500 known slices make 3 blocks, the last covering 2048 to 2499.
    ParallelFor((known + kBlock - 1) / kBlock, workers, [&](std::size_t block) {
        const std::size_t end = std::min(known, (block + 1) * kBlock);
        for (std::size_t k = 0; k < m; ++k) {
            const std::uint32_t exponent = exponents[solution.rows[k]];
            for (std::size_t i = block * kBlock; i < end; ++i) {
                // With one missing constant 2, one known constant 4 and exponent 1, the power is 4
                // and the inverse is 1/2, so the known slice's coefficient is 4/2 = 2 and the
                // recovery slice's is 1/2.
                const Gf16 power = GfPower(slices.knownConstants[i], exponent);
                for (std::size_t j = 0; j < m; ++j) {
                    if (const Gf16 weight = solution.inverse[j * m + k]; weight != 0)
                        coefficients[j * width + i] ^= GfMultiply(weight, power);
                }
            }
        }
    });
    for (std::size_t j = 0; j < m; ++j) {
        for (std::size_t k = 0; k < m; ++k)
            coefficients[j * width + known + k] = solution.inverse[j * m + k];
    }
    return coefficients;
}

// Writes every missing slice into its target. A failure, or none.
std::optional<RebuildOutcome> WriteMissing(const RecoveryData& data, const Assessment& assessment,
                                           SliceInventory& slices, const Solution& solution,
                                           const std::vector<std::uint32_t>& exponents,
                                           const std::vector<int>& targetFd, const RebuildOutcome& outcome,
                                           unsigned workers)
{
    // Must come before CodeSlices, because it also appends the chosen recovery slices to
    // slices.sources, which the matrix columns count on.
    const std::vector<Gf16> coefficients = Coefficients(data, slices, solution, exponents, workers);
    std::vector<SliceTarget> targets;
    std::uint64_t bytes = 0;
    // One target per missing slice, in the order of the matrix rows; a slice of a file left alone
    // keeps its place with descriptor -1.
    for (const auto& [f, s] : slices.missing) {
        const std::uint64_t length = SliceLength(assessment.files[f], s, data.sliceSize);
        targets.push_back({targetFd[f], s * data.sliceSize, length});
        // Only as many bytes as the longest written slice are computed: if the one slice to write
        // has 101 bytes, the padding below makes it 104 rather than a full slice.
        if (targetFd[f] >= 0)
            bytes = std::max(bytes, length);
    }
    bytes = PaddedLength(bytes);
    const CodingOutcome coded = CodeSlices(slices.sources, targets, coefficients, bytes, workers);
    if (coded.status == CodingOutcome::Status::Interrupted)
        return Failed(RebuildOutcome::Status::Interrupted, {}, 0);
    if (coded.status == CodingOutcome::Status::WriteFailed)
        return Failed(RebuildOutcome::Status::WriteFailed, outcome.files.front().name, coded.errorCode);
    if (coded.status != CodingOutcome::Status::Done)
        return Failed(RebuildOutcome::Status::ReadFailed, {}, coded.errorCode);
    return std::nullopt;
}

// Proof: every rebuilt file has the description's MD5 and every slice its checksum. A failure, or none.
std::optional<RebuildOutcome> ProveRebuilt(const RecoveryData& data, const Assessment& assessment,
                                           const std::vector<int>& targetFd, unsigned workers)
{
    // Holds just the written files, so rebuiltIndex leads from a proof back to the file's index in
    // the set.
    std::vector<OpenInput> rebuilt;
    std::vector<std::size_t> rebuiltIndex;
    for (std::size_t f = 0; f < assessment.files.size(); ++f) {
        if (targetFd[f] >= 0) {
            rebuilt.push_back({targetFd[f], assessment.files[f].length});
            rebuiltIndex.push_back(f);
        }
    }
    const std::vector<FileChecksums> proofs = ComputeChecksums(rebuilt, data.sliceSize, workers);
    // Tested before the comparison, as unfinished proofs would otherwise be reported as NotProven.
    if (platform::InterruptingSignal() != 0) // the proofs stopped short
        return Failed(RebuildOutcome::Status::Interrupted, {}, 0);
    for (std::size_t r = 0; r < proofs.size(); ++r) {
        const DescribedFile& described = data.described[rebuiltIndex[r]];
        // A file whose slice checksums are absent is proven by its MD5 alone.
        if (proofs[r].readFailed || proofs[r].md5 != described.description->md5 ||
            (described.checksums && proofs[r].slices != *described.checksums))
            return Failed(RebuildOutcome::Status::NotProven, assessment.files[rebuiltIndex[r]].name, 0);
    }
    return std::nullopt;
}

} // namespace

// Expects a usable assessment made from the same `data`, with its files still open. The checks
// that can refuse the job come before any pending file is created, and a later failure returns a
// fresh outcome without the pending files made so far.
RebuildOutcome Rebuild(const platform::Folder& folder, const RecoveryData& data, const Assessment& assessment,
                       const std::function<bool(const std::string&)>& mayWrite, mode_t permissions,
                       unsigned workers)
{
    if (assessment.shortBy() > 0) {
        RebuildOutcome notEnough = Failed(RebuildOutcome::Status::NotEnough, {}, 0);
        notEnough.shortBy = assessment.shortBy();
        return notEnough;
    }
    SliceInventory slices = TakeInventory(data, assessment);
    // The matrices hold a 16-bit factor per missing slice and source slice.
    constexpr std::uint64_t kLargestMatrix = std::uint64_t{8} << 20;
    // Counts the coefficients, missing x (good + missing), plus the inverse, missing x missing.
    // With 1000 lost, 6000 good slices give 8,000,000 factors and pass the limit of 8,388,608,
    // while 7000 give 9,000,000 and are refused.
    if (std::uint64_t{slices.missing.size()} * (slices.sources.size() + 2 * slices.missing.size()) >
        kLargestMatrix) {
        RebuildOutcome tooMuch = Failed(RebuildOutcome::Status::TooMuchLost, {}, 0);
        tooMuch.lost = static_cast<std::uint32_t>(slices.missing.size());
        return tooMuch;
    }
    std::vector<std::uint32_t> exponents;
    // One exponent per recovery slice in the same order, so that a row chosen by Solve also names
    // its recovery slice.
    for (const RecoverySliceRef& slice : data.recoverySlices)
        exponents.push_back(slice.exponent);
    const std::optional<Solution> solution = slices.missing.empty()
                                                 ? std::optional<Solution>(Solution{})
                                                 : Solve(slices.missingConstants, exponents);
    if (!solution) {
        RebuildOutcome notEnough = Failed(RebuildOutcome::Status::NotEnough, {}, 0);
        notEnough.shortBy = 1; // the slices there are depend on each other: at least one more is needed
        return notEnough;
    }
    RebuildOutcome outcome;
    std::vector<int> targetFd;
    if (std::optional<RebuildOutcome> failed =
            OpenTargets(folder, data, assessment, mayWrite, permissions, outcome, targetFd))
        return std::move(*failed);
    // With no slice missing a file can still need writing, for example one with extra bytes at its
    // end: OpenTargets has then copied all its slices, and only the proof remains.
    if (!slices.missing.empty()) {
        if (std::optional<RebuildOutcome> failed =
                WriteMissing(data, assessment, slices, *solution, exponents, targetFd, outcome, workers))
            return std::move(*failed);
    }
    if (std::optional<RebuildOutcome> failed = ProveRebuilt(data, assessment, targetFd, workers))
        return std::move(*failed);
    return outcome;
}

} // namespace pelk::recovery
