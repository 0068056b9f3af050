#include "engine/recover/stand_ins.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "engine/recover/recovery_fit.h"
#include "engine/set/set_layout.h"
#include "platform/descriptor.h"
#include "platform/interruption.h"
#include "recovery/md5.h"
#include "recovery/recovery_maker.h"

namespace pelk {
namespace {

constexpr std::uint64_t kHeadLength = 16384;
constexpr std::size_t kChunk = std::size_t{256} << 10;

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
    std::sort(names.begin(), names.end());
    std::vector<Candidate> candidates;
    for (std::string& name : names) {
        const std::optional<platform::FileInfo> entry = folder.entry(name);
        if (!entry || !entry->isRegular || std::find(lengths.begin(), lengths.end(), entry->size) == lengths.end())
            continue;
        candidates.push_back({std::move(name), entry->size});
        if (candidates.size() == kMostStandInCandidates)
            break;
    }
    return candidates;
}

// The MD5 of the first `length` bytes of `fd`, and of its first 16 KiB; empty when a read falls short or a
// signal arrives. Stops after the first 16 KiB when they are not `head`.
std::optional<recovery::Md5Digest> WholeDigestIfHeadIs(int fd, std::uint64_t length, const recovery::Md5Digest& head)
{
    auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(kChunk);
    recovery::Md5 whole;
    recovery::Md5 first;
    for (std::uint64_t done = 0; done < std::max<std::uint64_t>(length, 1);) {
        if (platform::InterruptingSignal() != 0)
            return std::nullopt;
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, length - done));
        if (platform::ReadFullyAt(fd, buffer.get(), want, done).bytes != want)
            return std::nullopt;
        whole.add(buffer.get(), want);
        if (done < kHeadLength) {
            first.add(buffer.get(), static_cast<std::size_t>(std::min<std::uint64_t>(want, kHeadLength - done)));
            if (done + want >= kHeadLength || done + want == length) {
                if (first.finish() != head)
                    return std::nullopt;
            }
        }
        done += want;
        if (want == 0)
            break;
    }
    return whole.finish();
}

} // namespace

std::vector<StandIn> FindStandIns(const platform::Folder& folder, const NamedSet& set,
                                  const recovery::RecoveryData& data, recovery::Assessment& assessment)
{
    std::vector<std::size_t> wanting; // the damaged pieces, by their place in the assessment
    std::vector<std::uint64_t> lengths;
    for (std::size_t f = 0; f < assessment.files.size(); ++f) {
        const recovery::FileCondition& condition = assessment.files[f];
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
        if (!opened || !opened->isRegular || opened->size != candidate.size)
            continue;
        for (auto f = wanting.begin(); f != wanting.end(); ++f) {
            recovery::FileCondition& condition = assessment.files[*f];
            const recovery::FileDescriptionBody& description = *data.described[*f].description;
            if (condition.length != candidate.size ||
                WholeDigestIfHeadIs(file.descriptor(), candidate.size, description.md5Of16k) != description.md5)
                continue;
            assessment.opened[*f] = file.reopenForReading();
            condition.actualLength = condition.length;
            condition.goodSlices.assign(condition.goodSlices.size(), true);
            found.push_back({condition.name, candidate.name, std::move(file), description.md5});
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
    auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(kChunk);
    recovery::Md5 whole;
    for (std::uint64_t done = 0; done < length;) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, length - done));
        if (platform::ReadFullyAt(fd, buffer.get(), want, done).bytes != want)
            return false;
        whole.add(buffer.get(), want);
        done += want;
    }
    return whole.finish() == md5;
}

std::string StandInInsert(const StandIn& standIn)
{
    return standIn.file + " \u2192 " + standIn.piece;
}

} // namespace pelk
