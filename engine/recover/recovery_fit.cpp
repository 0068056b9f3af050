#include "engine/recover/recovery_fit.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <set>

#include "engine/checksums/set_checksums.h"
#include "engine/digest/digest.h"
#include "engine/recover/piece_reading.h"
#include "engine/set/set_layout.h"
#include "engine/set/split_set_files.h"
#include "platform/descriptor.h"
#include "platform/interruption.h"
#include "recovery/md5.h"

namespace pelk {
namespace {

constexpr std::int32_t kPiecesSampled = 64;

std::uint64_t SizeThere(const platform::Folder& folder, const std::string& name)
{
    const std::optional<platform::FileInfo> entry = folder.entry(name);
    return entry && entry->isRegular ? entry->size : 0;
}

// Every piece but the last has one size: the first few there and the last tell the longest, whatever count
// an info file claims.
std::uint64_t LongestPiece(const platform::Folder& folder, const NamedSet& set)
{
    std::uint64_t longest = set.pieceCount > 0 ? SizeThere(folder, PieceName(set.pieceBase, set.layout, set.pieceCount)) : 0;
    for (std::int32_t n = 1; n <= std::min(set.pieceCount, kPiecesSampled); ++n)
        longest = std::max(longest, SizeThere(folder, PieceName(set.pieceBase, set.layout, n)));
    return longest;
}

struct PieceDigests {
    recovery::Md5Digest md5{};
    recovery::Md5Digest head{};
    std::optional<Digest> line; // of the checksum file's algorithm
};

// The digests of the first `length` bytes of the file open on `fd` (the checksum file's only when its
// algorithm is given); empty when a read falls short or a signal arrives.
std::optional<PieceDigests> DigestPiece(int fd, std::uint64_t length, const DigestAlgorithm* lineAlgorithm)
{
    recovery::Md5 whole;
    recovery::Md5 head;
    const std::unique_ptr<Hasher> line = lineAlgorithm ? lineAlgorithm->start() : nullptr;
    const bool read = ReadInChunks(fd, length, [&](std::span<const std::uint8_t> chunk, std::uint64_t offset) {
        if (platform::InterruptingSignal() != 0)
            return false;
        whole.add(chunk.data(), chunk.size());
        head.add(chunk.data(), HeadPart(chunk, offset));
        if (line)
            line->update(chunk.data(), chunk.size());
        return true;
    });
    if (!read)
        return std::nullopt;
    PieceDigests digests{whole.finish(), head.finish(), std::nullopt};
    if (line)
        digests.line = line->finish();
    return digests;
}

// The MD5 of the first 16 KiB of the file open on `fd`, `length` bytes long.
std::optional<recovery::Md5Digest> HeadDigest(int fd, std::uint64_t length)
{
    const auto want = static_cast<std::size_t>(std::min(length, kPieceHeadLength));
    auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(std::max<std::size_t>(want, 1));
    if (platform::ReadFullyAt(fd, buffer.get(), want, 0).bytes != want)
        return std::nullopt;
    return recovery::Md5Of(buffer.get(), want);
}

// The info, batch and checksum files are small beside any set: a few hundred bytes a piece at most.
constexpr std::uint64_t kLargestSetTextFile = std::uint64_t{8} << 20;

void MarkWhole(recovery::FileCondition& condition)
{
    condition.goodSlices.assign(condition.goodSlices.size(), true);
}

} // namespace

bool IsSetTextFile(const NamedSet& set, std::string_view name)
{
    return name == InfoFileName(set.pieceBase) || name == JoinBatchName(set.pieceBase) ||
           IsChecksumFileName(name, set.pieceBase);
}

std::uint64_t MostSliceSize(const platform::Folder& folder, const NamedSet& set)
{
    const std::uint64_t longest = LongestPiece(folder, set);
    return longest > 0 ? recovery::PaddedLength(longest) : recovery::kLargestSliceSize;
}

bool RecoveryFitsSet(const platform::Folder& folder, const NamedSet& set, const recovery::RecoveryData& data)
{
    // Only the files described are read: the longest of them bounds the slices.
    std::uint64_t longest = 0;
    std::set<std::string> described;
    for (const recovery::DescribedFile& file : data.described) {
        if (!file.description)
            continue; // the assessment finds the files unusable
        const std::string& name = file.description->name;
        if (!described.insert(name).second)
            return false;
        if (IsSetTextFile(set, name) && file.description->length <= kLargestSetTextFile)
            continue; // protected beside the pieces (par2 create NAME.par2 NAME.*)
        if (!PieceNumberOf(name, set.pieceBase, set.layout, set.pieceCount))
            return false;
        longest = std::max(longest, SizeThere(folder, name));
    }
    if (longest == 0)
        return true; // nothing there to read: only the recovery files' own bytes are
    if (data.sliceSize > recovery::PaddedLength(longest))
        return false;
    return std::all_of(data.described.begin(), data.described.end(), [&](const recovery::DescribedFile& file) {
        return !file.description || file.description->length <= longest || IsSetTextFile(set, file.description->name);
    });
}

RecoveryVerdict WeighRecovery(const platform::Folder& folder, const NamedSet& set, const recovery::RecoveryData& data,
                              recovery::Assessment& assessment)
{
    RecoveryVerdict verdict;
    // No run asks for the checksum file's algorithm here: the recovery files were read, which takes MD5 from
    // the system's library, and SHA-256 comes from the processor or that same library.
    SetChecksumLines lines(folder, set.pieceBase, set.layout, set.pieceCount, set.targetName);
    bool anyThere = false;
    bool anyWhole = false;
    std::vector<std::size_t> vouchedByLine;
    for (std::size_t f = 0; f < assessment.files.size(); ++f) {
        recovery::FileCondition& condition = assessment.files[f];
        const recovery::FileDescriptionBody& description = *data.described[f].description;
        const int fd = assessment.opened[f].descriptor();
        if (!condition.actualLength || fd < 0)
            continue;
        anyThere = true;
        if (condition.whole()) {
            if (HeadDigest(fd, condition.length) != description.md5Of16k) {
                verdict.foreign = true; // its slices match, its description does not: made up
                return verdict;
            }
            anyWhole = true;
            continue;
        }
        if (*condition.actualLength != condition.length)
            continue; // of the wrong size whatever its bytes
        const std::optional<std::int32_t> n =
            PieceNumberOf(condition.name, set.pieceBase, set.layout, set.pieceCount);
        const std::optional<Digest> line = n ? lines.piece(*n) : std::nullopt;
        const std::optional<PieceDigests> digests =
            DigestPiece(fd, condition.length, line ? &lines.algorithm() : nullptr);
        if (!digests)
            continue;
        if (digests->md5 == description.md5) {
            MarkWhole(condition);
            anyWhole = true;
        } else if (line && digests->line == *line) {
            vouchedByLine.push_back(f);
        }
    }
    if (anyThere && !anyWhole) {
        verdict.foreign = true;
        return verdict;
    }
    for (const std::size_t f : vouchedByLine) {
        MarkWhole(assessment.files[f]);
        verdict.contradicted.push_back(assessment.files[f].name);
    }
    assessment.missingSlices = 0;
    for (const recovery::FileCondition& condition : assessment.files)
        assessment.missingSlices += condition.missingSlices();
    return verdict;
}

} // namespace pelk
