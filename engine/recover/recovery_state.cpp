/*
 * Reads a set's recovery files, weighs its pieces against them, and turns the result into lists of
 * damage, refusals and attributes for rebuilt files. ReadAndAssess fills a RecoveryState in stages
 * and returns at the first one that rules the files out, so the state has to pass UnusableRecovery
 * before its assessment is relied on. The damage functions then look pieces up in that assessment
 * by name, with names built from the numbers 1 to pieceCount. What follows a rebuild is here too:
 * the sibling and permissions its files take after, their publication, and the message for a
 * rebuild that failed.
 */
#include "engine/recover/recovery_state.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <set>

#include "engine/recover/recovery_fit.h"
#include "engine/set/piece_lookup.h"
#include "engine/set/set_layout.h"
#include "engine/set/split_set_files.h"
#include "platform/descriptor.h"
#include "platform/interruption.h"
#include "platform/processors.h"
#include "recovery/recovery_maker.h"

namespace pelk {
namespace {

// False for a name the recovery files do not describe, even if that file is gone;
// UndescribedDamage is what finds such pieces.
bool Damaged(const recovery::Assessment& assessment, const std::string& name)
{
    const recovery::FileCondition* condition = assessment.find(name);
    return condition && !condition->whole();
}

bool Among(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

void AllowOpenFiles(std::uint64_t count)
{
    // The 64 leaves room for descriptors beyond those counted: a count of 100 asks for 164.
    platform::RaiseDescriptorLimit(count + 64);
}

int PublishReplacing(platform::PendingFile& file, const std::string& name, bool durable)
{
    // Flushing comes before naming, so that a durable run does not replace an older file with one
    // whose bytes may not have reached the disk. A run that is not durable goes on with a default
    // Done.
    if (const platform::Done synced = durable ? file.file().syncData() : platform::Done{}; !synced)
        return synced.error;
    // A publication can fail without an error code. EIO then takes its place, since 0 would tell
    // the caller that the file has its name.
    if (file.publishReplacing(name) != platform::PendingFile::Publication::Published)
        return file.errorCode() != 0 ? file.errorCode() : EIO; // refused: never asked here
    return file.file().close().error;
}

recovery::RecoveryData ReadSetRecoveryFiles(const platform::Folder& folder, const NamedSet& set,
                                            std::uint64_t mostSliceSize)
{
    const unsigned workers = platform::AvailableProcessors();
    // Beside the set, the reader finds the files itself from the base name. The rest of this
    // function opens files that lie elsewhere and hands them over as a list.
    if (set.recovery.beside())
        return recovery::ReadRecoveryFiles(folder, set.pieceBase, workers, mostSliceSize);
    std::vector<recovery::NamedRecoveryFile> files;
    if (!set.recovery.folder.empty()) {
        const platform::Folder other = platform::Folder::Open(set.recovery.folder);
        std::vector<std::string> names;
        other.list([&](std::string_view name) {
            if (recovery::IsRecoveryFileName(set.pieceBase, name))
                names.emplace_back(name);
        });
        // A folder lists its names in no promised order. Sorting fixes it, and the stable
        // partition then brings the index to the front without disturbing the others: b, index, a
        // becomes index, a, b.
        std::sort(names.begin(), names.end());
        const std::string index = recovery::IndexFileName(set.pieceBase);
        std::stable_partition(names.begin(), names.end(), [&](const std::string& name) { return name == index; });
        const std::string prefix = set.recovery.folder.back() == '/' ? set.recovery.folder : set.recovery.folder + "/";
        for (const std::string& name : names)
            files.push_back({prefix + name, other.openForReading(name)});
    }
    // Files named one by one follow those of the folder, in the order given, and are not filtered
    // by base name.
    for (const std::string& path : set.recovery.files)
        files.push_back({path, platform::File::OpenForReading(path)});
    return recovery::ReadRecoveryFiles(std::move(files), workers, mostSliceSize);
}

std::string RecoveryFilesName(const NamedSet& set)
{
    // A file named by the user goes before a folder when the set has both.
    if (!set.recovery.files.empty())
        return set.recovery.files.front();
    const std::string index = recovery::IndexFileName(set.pieceBase);
    if (set.recovery.folder.empty())
        return index;
    return (set.recovery.folder.back() == '/' ? set.recovery.folder : set.recovery.folder + "/") + index;
}

RecoveryState ReadAndAssess(const platform::Folder& folder, const NamedSet& set)
{
    RecoveryState state;
    const unsigned workers = platform::AvailableProcessors();
    AllowOpenFiles(static_cast<std::uint64_t>(set.pieceCount) * 2);
    // Taken before the recovery files are read, as the reader needs the limit, and used once more
    // below to judge the slice size they claim.
    const std::uint64_t mostSliceSize = MostSliceSize(folder, set);
    state.data = ReadSetRecoveryFiles(folder, set, mostSliceSize);
    // With no files found, the state goes back with foreign still false. UnusableRecovery does not
    // test for this, so a caller has to look at data.fileNames itself.
    if (state.data.fileNames.empty() || state.data.unreadable)
        return state;
    // This fit is checked before Assess, so that files made for another set are turned away before
    // the pieces are read against them.
    state.foreign = state.data.sliceSize > mostSliceSize || !RecoveryFitsSet(folder, set, state.data);
    if (state.foreign || platform::InterruptingSignal() != 0)
        return state;
    state.assessment = recovery::Assess(folder, state.data, workers);
    if (!state.assessment.usable || platform::InterruptingSignal() != 0)
        return state;
    RecoveryVerdict verdict = WeighRecovery(folder, set, state.data, state.assessment);
    state.foreign = verdict.foreign;
    state.contradicted = std::move(verdict.contradicted);
    // A caller that tests usable alone is thereby kept from foreign files too.
    if (state.foreign)
        state.assessment.usable = false;
    else
        state.standIns = FindStandIns(folder, set, state.data, state.assessment);
    return state;
}

std::optional<MessageId> UnusableRecovery(const RecoveryState& state)
{
    // The order of these tests matters. A signal may have cut ReadAndAssess short and left later
    // fields unfilled, so the interruption is named before the fields it may have affected are
    // judged.
    if (state.data.unreadable)
        return MessageId::IDS_NODIGESTLIBRARY;
    if (platform::InterruptingSignal() != 0)
        return MessageId::IDS_INTERRUPTED;
    if (state.foreign)
        return MessageId::IDS_RECOVERYNOTSET;
    if (!state.assessment.usable)
        return MessageId::IDS_RECOVERYUNUSABLE;
    return std::nullopt;
}

std::optional<std::string> UndescribedDamage(const platform::Folder& folder, const NamedSet& set,
                                             const recovery::Assessment& assessment)
{
    // The lookup names a single problem piece, so the loop also asks the folder about each
    // undescribed one. If piece 2 is described and missing and piece 5 is undescribed and missing,
    // the lookup may name 2, and 5 is still found.
    const PieceSet pieces = LookUpAllPieces(folder, set.pieceBase, set.pieceCount, set.layout);
    for (std::int32_t n = 1; n <= set.pieceCount; ++n) {
        const std::string name = PieceName(set.pieceBase, set.layout, n);
        if (assessment.find(name))
            continue;
        const std::optional<platform::FileInfo> entry = folder.entry(name);
        if (!entry || !entry->isRegular || (pieces.problem && pieces.problemPiece == name))
            return name;
    }
    return std::nullopt;
}

std::vector<std::string> DamagedPieces(const NamedSet& set, const recovery::Assessment& assessment)
{
    std::vector<std::string> damaged;
    for (std::int32_t n = 1; n <= set.pieceCount; ++n) {
        if (std::string name = PieceName(set.pieceBase, set.layout, n); Damaged(assessment, name))
            damaged.push_back(std::move(name));
    }
    return damaged;
}

std::vector<std::string> DamagedFiles(const NamedSet& set, const recovery::Assessment& assessment)
{
    std::vector<std::string> damaged = DamagedPieces(set, assessment);
    std::vector<std::string> setFiles = {InfoFileName(set.pieceBase), JoinBatchName(set.pieceBase)};
    // One candidate for each digest algorithm. Names the recovery files do not describe drop out
    // in the loop below, since Damaged is false for them.
    for (const DigestAlgorithm* algorithm : DigestAlgorithms())
        setFiles.push_back(ChecksumFileName(set.pieceBase, *algorithm));
    for (std::string& name : setFiles) {
        if (Damaged(assessment, name))
            damaged.push_back(std::move(name));
    }
    return damaged;
}

std::int32_t DescribedPieceCount(const platform::Folder& folder, const NamedSet& set)
{
    // The piece count is what is being sought, so the slice limit is the constant and not one
    // derived from the set's pieces.
    return DescribedPieceCount(ReadSetRecoveryFiles(folder, set, recovery::kLargestSliceSize), set);
}

std::int32_t DescribedPieceCount(const recovery::RecoveryData& data, const NamedSet& set)
{
    // A set, because descriptions may come in any order and a number may occur twice.
    std::set<std::int32_t> numbers;
    bool describesInfoFile = false;
    for (const recovery::DescribedFile& file : data.described) {
        if (!file.description)
            continue;
        describesInfoFile = describesInfoFile || file.description->name == InfoFileName(set.pieceBase);
        if (const std::optional<std::int32_t> n = PieceNumberOf(file.description->name, set.pieceBase, set.layout,
                                                                std::numeric_limits<std::int32_t>::max()))
            numbers.insert(*n);
    }
    std::int32_t count = 0;
    // Counts up to the first gap: pieces 1, 2, 3 and 5 give 3. Without a description of the info
    // file the loop does not start and the count is 0.
    while (describesInfoFile && numbers.contains(count + 1))
        ++count;
    return count;
}

std::optional<platform::FileInfo> WholeSibling(const platform::Folder& folder, const NamedSet& set,
                                               const std::vector<std::string>& damaged)
{
    for (std::int32_t n = 1; n <= set.pieceCount; ++n) {
        const std::string name = PieceName(set.pieceBase, set.layout, n);
        if (Among(damaged, name))
            continue;
        // A name that is not in the damaged list may still have no entry; the search then goes on
        // with the next piece.
        if (std::optional<platform::FileInfo> entry = folder.entry(name))
            return entry;
    }
    return std::nullopt;
}

mode_t RebuiltPermissions(const platform::Folder& folder, const NamedSet& set,
                          const std::optional<platform::FileInfo>& sibling)
{
    if (sibling)
        return sibling->permissions;
    const std::optional<platform::FileInfo> info = folder.entry(InfoFileName(set.pieceBase));
    return info && info->isRegular ? info->permissions : 0644;
}

// Built in steps: GCC's mingw build misreads a braced one as used uninitialized.
RunRefusal RefusalAbout(MessageId id, const std::string& file, int error)
{
    RunRefusal refusal = RefusalWith(id, file);
    refusal.detail.file = file;
    refusal.detail.error = error;
    return refusal;
}

RunRefusal RefusalWith(MessageId id, std::string insert)
{
    RunRefusal refusal{id, {}, {}};
    refusal.insert = std::move(insert);
    return refusal;
}

// The return after the switch means done, so a status added to the enum needs its own case here.
std::optional<RunRefusal> RebuildRefusal(const recovery::RebuildOutcome& outcome, MessageId writeFailure)
{
    using Status = recovery::RebuildOutcome::Status;
    switch (outcome.status) {
    case Status::Done:
        return std::nullopt;
    case Status::NotEnough:
        return RefusalWith(MessageId::IDS_CANNOTREBUILD, std::to_string(outcome.shortBy));
    case Status::TooMuchLost:
        return RefusalWith(MessageId::IDS_TOOMUCHLOST, std::to_string(outcome.lost));
    case Status::Interrupted:
        return RefusalWith(MessageId::IDS_INTERRUPTED);
    case Status::ReadFailed:
        return RefusalAbout(MessageId::IDS_PIECEREADERROR, outcome.file, outcome.errorCode);
    case Status::WriteFailed:
        return RefusalAbout(writeFailure, outcome.file, outcome.errorCode);
    case Status::NotProven:
        return RefusalAbout(MessageId::IDS_REBUILDFAILED, outcome.file);
    }
    return std::nullopt;
}

} // namespace pelk
