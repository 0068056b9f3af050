#include <algorithm>

#include "engine/recover/recovery_state.h"
#include "engine/recover/set_recovery.h"
#include "engine/set/piece_lookup.h"
#include "platform/interruption.h"
#include "platform/processors.h"

namespace pelk {

// Empty means the join may go on, whether pieces were rebuilt or there was nothing to do. `insert`
// is written only on a refusal, and `detail` only when that refusal carries a file name or an
// error code.
std::optional<MessageId> JoinRebuild::prepare(const platform::Folder& pieces, const platform::Folder& scratch,
                                             const std::string& pieceBase, std::int32_t pieceCount,
                                             const SetLayout& layout, const RecoveryLocation& recovery,
                                             std::string& insert, FailureDetail* detail)
{
    NamedSet set;
    set.recovery = recovery;
    set.pieceBase = pieceBase;
    set.pieceCount = pieceCount;
    set.layout = layout;
    const std::optional<RunRefusal> refused = rebuild(pieces, scratch, set);
    if (!refused)
        return std::nullopt;
    insert = refused->insert;
    if (detail && (!refused->detail.file.empty() || refused->detail.error != 0))
        *detail = refused->detail;
    return refused->id;
}

std::optional<RunRefusal> JoinRebuild::rebuild(const platform::Folder& pieces, const platform::Folder& scratch,
                                               const NamedSet& set)
{
    RecoveryState state = ReadAndAssess(pieces, set);
    // Without MD5 the files cannot be read: a set that needs them says why they were not used.
    if (state.data.unreadable && LookUpAllPieces(pieces, set.pieceBase, set.pieceCount, set.layout).problem)
        return RefusalWith(MessageId::IDS_NODIGESTLIBRARY);
    // Asked before the assessment is used, so that an interrupted run is reported as such and not
    // as damage.
    if (platform::InterruptingSignal() != 0)
        return RefusalWith(MessageId::IDS_INTERRUPTED);
    // Stored ahead of the returns below, so these findings are kept even when the recovery files
    // turn out unusable.
    m_contradicted = state.contradicted;
    m_foreign = state.foreign;
    if (state.data.fileNames.empty() || !state.assessment.usable)
        return std::nullopt; // the join goes on as without recovery files, and refuses what it finds
    m_standIns = std::move(state.standIns);
    const std::vector<std::string> damaged = DamagedPieces(set, state.assessment);
    if (damaged.empty())
        return std::nullopt;
    // A damaged piece that the recovery files do not describe cannot come out of them, so it is
    // refused by name before any slices are counted.
    if (const std::optional<std::string> piece = UndescribedDamage(pieces, set, state.assessment))
        return RefusalAbout(MessageId::IDS_NOTPROTECTED, *piece);
    if (state.assessment.shortBy() > 0)
        return RefusalWith(MessageId::IDS_CANNOTREBUILD, std::to_string(state.assessment.shortBy()));
    // The damaged names are passed along so that the permissions and times are taken from a piece
    // outside that list.
    const std::optional<platform::FileInfo> sibling = WholeSibling(pieces, set, damaged);
    // Limits the rebuild to the damaged pieces; another protected file, such as the info file, is
    // not written here even if it is damaged.
    const auto isDamaged = [&](const std::string& name) {
        return std::find(damaged.begin(), damaged.end(), name) != damaged.end();
    };
    recovery::RebuildOutcome rebuilt =
        recovery::Rebuild(scratch, state.data, state.assessment, isDamaged, RebuiltPermissions(pieces, set, sibling),
                          platform::AvailableProcessors());
    if (std::optional<RunRefusal> refused = RebuildRefusal(rebuilt, MessageId::IDS_TARGETCREATEERROR))
        return refused;
    for (recovery::RebuiltFile& file : rebuilt.files) {
        if (sibling) // the pieces carry the source's times, and so the joined file gets them
            file.file.file().setTimes(sibling->times);
        // Moving the file in makes this object its owner, so a rebuilt piece stays available as
        // long as the object keeps it.
        m_files.push_back({file.name, std::move(file.file)});
    }
    return std::nullopt;
}

std::optional<platform::FileInfo> JoinRebuild::info(const std::string& name) const
{
    for (Rebuilt& rebuilt : m_files) {
        if (rebuilt.name == name)
            return rebuilt.file.file().status();
    }
    for (const StandIn& standIn : m_standIns) {
        if (standIn.piece == name)
            return standIn.opened.status();
    }
    return std::nullopt;
}

platform::File JoinRebuild::open(const std::string& name) const
{
    for (Rebuilt& rebuilt : m_files) {
        if (rebuilt.name == name) // a descriptor of its own, whose offset starts at 0
            return rebuilt.file.file().reopenForReading();
    }
    for (const StandIn& standIn : m_standIns) {
        if (standIn.piece == name)
            return standIn.opened.reopenForReading();
    }
    return {};
}

} // namespace pelk
