/*
 * Finds files that hold the bytes of missing or damaged pieces under other names, so that
 * rebuilding can read them in place of those pieces. Damaged pieces are gathered from the
 * assessment first, then the folder is narrowed by name and length, and only the survivors are
 * opened and hashed. A match changes the caller's assessment and also yields a record with its own
 * open file. The slice total is summed again last, since matches change what it counts.
 */
#include "engine/recover/stand_ins.h"

#include <algorithm>
#include <optional>

#include "engine/recover/piece_reading.h"
#include "engine/recover/recovery_fit.h"
#include "engine/set/set_layout.h"
#include "platform/interruption.h"
#include "recovery/md5.h"
#include "recovery/recovery_maker.h"

namespace pelk {
namespace {

struct Candidate {
    std::string name;
    std::uint64_t size = 0;
};

bool IsSetName(const NamedSet& set, std::string_view name)
{
    return PieceNumberOf(name, set.pieceBase, set.layout, set.pieceCount) || IsSetTextFile(set, name) ||
           recovery::IsRecoveryFileName(set.pieceBase, name);
}

// The files that look like pieces of the set and are as long as one of `lengths`, in name order, bounded.
std::vector<Candidate> Candidates(const platform::Folder& folder, const NamedSet& set,
                                  const std::vector<std::uint64_t>& lengths)
{
    std::vector<std::string> names;
    folder.list([&](std::string_view name) {
        if (name.size() > set.pieceBase.size() && name.starts_with(set.pieceBase) && !IsSetName(set, name))
            names.emplace_back(name);
    });
    // Sorting before the cut-off below makes the choice of candidates independent of the order in
    // which the folder lists its entries.
    std::sort(names.begin(), names.end());
    std::vector<Candidate> candidates;
    for (std::string& name : names) {
        const std::optional<platform::FileInfo> entry = folder.entry(name);
        // Names dropped here don't count towards the limit: it bounds the files that pass, not the
        // names looked up.
        if (!entry || !entry->isRegular || std::find(lengths.begin(), lengths.end(), entry->size) == lengths.end())
            continue;
        candidates.push_back({std::move(name), entry->size});
        if (candidates.size() == kMostStandInCandidates)
            break;
    }
    return candidates;
}

// The MD5 of the first `length` bytes of `fd` where its first 16 KiB have the MD5 `head`; empty when they
// have not (read no further), a read falls short or a signal arrives.
std::optional<recovery::Md5Digest> WholeDigestIfHeadIs(int fd, std::uint64_t length, const recovery::Md5Digest& head)
{
    recovery::Md5 whole;
    recovery::Md5 first;
    const std::uint64_t headEnd = std::min(length, kPieceHeadLength);
    // A piece of length 0 has no chunk to trigger the comparison below, so its head is checked
    // here as the MD5 of no bytes.
    if (headEnd == 0 && first.finish() != head)
        return std::nullopt;
    const bool read = ReadInChunks(fd, length, [&](std::span<const std::uint8_t> chunk, std::uint64_t offset) {
        if (platform::InterruptingSignal() != 0)
            return false;
        whole.add(chunk.data(), chunk.size());
        // Chunks past the head feed only the whole digest, so `first` is finished once, by the
        // chunk that reaches headEnd. For a piece shorter than the head length, headEnd is the
        // piece's length and both digests cover the same bytes.
        if (offset >= headEnd)
            return true;
        first.add(chunk.data(), HeadPart(chunk, offset));
        return offset + chunk.size() < headEnd || first.finish() == head;
    });
    return read ? std::optional(whole.finish()) : std::nullopt;
}

} // namespace

std::vector<StandIn> FindStandIns(const platform::Folder& folder, const NamedSet& set,
                                  const recovery::RecoveryData& data, recovery::Assessment& assessment)
{
    std::vector<std::size_t> wanting; // the damaged pieces, by their place in the assessment
    std::vector<std::uint64_t> lengths;
    for (std::size_t f = 0; f < assessment.files.size(); ++f) {
        const recovery::FileCondition& condition = assessment.files[f];
        // Files that the recovery data covers but that are not pieces of this set are left alone,
        // even when damaged.
        if (!condition.whole() && PieceNumberOf(condition.name, set.pieceBase, set.layout, set.pieceCount)) {
            wanting.push_back(f);
            lengths.push_back(condition.length);
        }
    }
    std::vector<StandIn> found;
    if (wanting.empty())
        return found;
    for (const Candidate& candidate : Candidates(folder, set, lengths)) {
        platform::File file = folder.openForReading(candidate.name);
        const std::optional<platform::FileInfo> opened = file.isOpen() ? file.status() : std::nullopt;
        // The name may have come to mean another file since the folder was looked up, so type and
        // size are checked again on the open file.
        if (!opened || !opened->isRegular || opened->size != candidate.size)
            continue;
        // One candidate fills at most one piece. Two damaged pieces with equal content therefore
        // need two matching files: the first takes the earlier piece, the second the one still
        // wanted.
        for (auto f = wanting.begin(); f != wanting.end(); ++f) {
            recovery::FileCondition& condition = assessment.files[*f];
            const recovery::FileDescriptionBody& description = *data.described[*f].description;
            // An empty result compares unequal to every digest, so a wrong head, a short read or a
            // signal counts as no match.
            if (condition.length != candidate.size ||
                WholeDigestIfHeadIs(file.descriptor(), candidate.size, description.md5Of16k) != description.md5)
                continue;
            assessment.opened[*f] = file.reopenForReading();
            condition.actualLength = condition.length;
            condition.goodSlices.assign(condition.goodSlices.size(), true);
            found.push_back({condition.name, candidate.name, std::move(file), description.md5});
            // Erasing invalidates `f`, so the loop must be left at once.
            wanting.erase(f);
            break;
        }
        if (wanting.empty() || platform::InterruptingSignal() != 0)
            break;
    }
    assessment.missingSlices = 0;
    for (const recovery::FileCondition& condition : assessment.files)
        assessment.missingSlices += condition.missingSlices();
    return found;
}

bool HasDigest(int fd, std::uint64_t length, const recovery::Md5Digest& md5)
{
    recovery::Md5 whole;
    // A read that fails ends the expression before the digest is compared, so a partial digest
    // can't pass as a match.
    return ReadInChunks(fd, length,
                        [&](std::span<const std::uint8_t> chunk, std::uint64_t) {
                            whole.add(chunk.data(), chunk.size());
                            return true;
                        }) &&
           whole.finish() == md5;
}

std::string StandInInsert(const StandIn& standIn)
{
    return standIn.file + " \u2192 " + standIn.piece;
}

} // namespace pelk
