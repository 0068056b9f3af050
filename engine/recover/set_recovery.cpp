/*
 * Makes, applies and reports on the recovery files of a set of pieces. ProtectSet and RepairSet
 * hold an exclusive lock on the set's folder, keep new files pending until they are complete, and
 * then have Publish name them. DivisionRecovery makes recovery files during a division: its
 * constructor plans from sizes alone, start runs the maker on a thread, and finish joins it and
 * hands the files over. JoinRebuild rebuilds damaged pieces into a scratch folder and serves them
 * by name from m_files. Repair, join and report begin with ReadAndAssess and go on to rebuild or
 * count slices once its state has proved usable.
 */
#include "engine/recover/set_recovery.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <set>
#include <variant>

#include "engine/set/piece_lookup.h"
#include "platform/descriptor.h"
#include "platform/folder.h"
#include "platform/interruption.h"
#include "platform/processors.h"
#include "platform/run_lock.h"
#include "recovery/md5.h"
#include "recovery/rebuild.h"
#include "recovery/recovery_maker.h"
#include "recovery/recovery_reader.h"
#include "engine/publish/run_folder.h"
#include "engine/recover/recovery_fit.h"
#include "engine/set/set_layout.h"
#include "engine/set/split_set_files.h"

namespace pelk {
namespace {

// The coder reads every piece at once.
void AllowOpenFiles(std::uint64_t count)
{
    // Adds 64 for descriptors beyond those counted, so 100 pieces ask for 164 here, or for 264
    // when ReadAndAssess passes twice their number.
    platform::RaiseDescriptorLimit(count + 64);
}

// Ends a run with a message about one file, whose name is both the message's insert and the
// detail's file. Any earlier detail is replaced as a whole; an error of 0 means that no system
// call is to blame.
MessageId Failed(StatusSink& status, FailureDetail* detail, MessageId id, const std::string& file, int error)
{
    if (detail)
        *detail = {file, error};
    return ShowMessage(status, id, file);
}

// Flushes (when durable), names and closes a recovery file, replacing an older one of its name: 0, or the
// errno of the call that failed.
int Publish(platform::PendingFile& file, const std::string& name, bool durable)
{
    // The content is flushed while the file is still pending. After a crash, a durable run should
    // not find the final name on bytes that were not written.
    if (const platform::Done synced = durable ? file.file().syncData() : platform::Done{}; !synced)
        return synced.error;
    // Without the EIO, a failure that left no error code would return 0 and count as success.
    if (file.publishReplacing(name) != platform::PendingFile::Publication::Published)
        return file.errorCode() != 0 ? file.errorCode() : EIO; // refused: never asked here
    // A close can report a late write error, so it counts as a failure even though the file
    // already has its name by now.
    return file.file().close().error;
}

// ReadAndAssess fills this from top to bottom and may stop between fields, so later ones mean
// something only where the earlier ones did not end the reading. The assessment also holds the
// pieces it opened, which RepairSet has to release before it publishes.
struct RecoveryState {
    recovery::RecoveryData data;
    recovery::Assessment assessment; // not usable when the files are foreign
    bool foreign = false;            // not made for this set: never used
    std::vector<std::string> contradicted; // pieces the checksum file shows whole against the recovery files
};

// The recovery files beside `set`, and the set's pieces weighed against them (recovery_fit.h).
RecoveryState ReadAndAssess(const platform::Folder& folder, const NamedSet& set)
{
    RecoveryState state;
    const unsigned workers = platform::AvailableProcessors();
    AllowOpenFiles(static_cast<std::uint64_t>(set.pieceCount) * 2);
    // Computed first because it bounds the reading itself: the reader is given the largest slice
    // size that this set can account for.
    const std::uint64_t mostSliceSize = MostSliceSize(folder, set);
    state.data = recovery::ReadRecoveryFiles(folder, set.pieceBase, workers, mostSliceSize);
    // Finding no files is not marked as foreign or as an error. Callers tell it by the empty
    // data.fileNames.
    if (state.data.fileNames.empty() || state.data.unreadable)
        return state;
    // Both tests need no more than the descriptions and the folder, and they spare the set an
    // assessment against files that are not its own. The slice size is compared first, which skips
    // the fit check when it is already too large.
    state.foreign = state.data.sliceSize > mostSliceSize || !RecoveryFitsSet(folder, set, state.data);
    if (state.foreign || platform::InterruptingSignal() != 0)
        return state;
    state.assessment = recovery::Assess(folder, state.data, workers);
    // An interrupted state goes back as it is; callers ask for the signal before they judge the
    // other fields.
    if (!state.assessment.usable || platform::InterruptingSignal() != 0)
        return state;
    // May turn pieces from damaged to whole inside the assessment, so the lists of damage have to
    // be drawn up after this call.
    RecoveryVerdict verdict = WeighRecovery(folder, set, state.data, state.assessment);
    state.foreign = verdict.foreign;
    state.contradicted = std::move(verdict.contradicted);
    // Makes usable sufficient as a test: JoinRebuild::prepare checks it alone to decide whether to
    // go on.
    if (state.foreign)
        state.assessment.usable = false;
    return state;
}

// The permission bits of a rebuilt piece that has no whole sibling to take them from: the info file's, which
// are the source's (without execute bits, which the pieces then lack too), or a new file's.
mode_t PiecePermissions(const platform::Folder& folder, const std::string& pieceBase)
{
    // An info entry that is missing, or is not a regular file, gives 0644.
    const std::optional<platform::FileInfo> info = folder.entry(InfoFileName(pieceBase));
    return info && info->isRegular ? info->permissions : 0644;
}

// The refusal of a run that finds no recovery files it may use: empty when it may use them.
std::optional<MessageId> UnusableRecovery(const RecoveryState& state)
{
    // The digest library comes first, since without it nothing was read. The signal comes next: an
    // interruption can leave the assessment unfilled, and the user should hear of that and not of
    // unusable files.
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

// The first piece of the set that the recovery files do not describe and that is not whole as it lies.
std::optional<std::string> UndescribedDamage(const platform::Folder& folder, const NamedSet& set,
                                             const recovery::Assessment& assessment)
{
    // Looks at the folder afresh and does not go by the assessment, which knows nothing about
    // undescribed pieces.
    const PieceSet pieces = LookUpAllPieces(folder, set.pieceBase, set.pieceCount, set.layout);
    for (std::int32_t n = 1; n <= set.pieceCount; ++n) {
        const std::string name = PieceName(set.pieceBase, set.layout, n);
        // A described piece is skipped even when it is damaged, because the recovery slices may
        // bring it back.
        if (assessment.find(name))
            continue;
        const std::optional<platform::FileInfo> entry = folder.entry(name);
        // The lookup gives one problem piece at most, which may be a described one. Testing the
        // entry as well catches an undescribed piece that is missing or is no regular file.
        if (!entry || !entry->isRegular || (pieces.problem && pieces.problemPiece == name))
            return name;
    }
    return std::nullopt;
}

bool Damaged(const recovery::Assessment& assessment, const std::string& name)
{
    // Having no condition means undescribed, not damaged, so files outside the recovery files'
    // reach are left out of the damage lists.
    const recovery::FileCondition* condition = assessment.find(name);
    return condition && !condition->whole();
}

std::vector<std::string> DamagedPieces(const NamedSet& set, const recovery::Assessment& assessment)
{
    std::vector<std::string> damaged;
    // Walking the numbers and not the assessment keeps the result in piece order and leaves out
    // described files that are not pieces.
    for (std::int32_t n = 1; n <= set.pieceCount; ++n) {
        if (std::string name = PieceName(set.pieceBase, set.layout, n); Damaged(assessment, name))
            damaged.push_back(std::move(name));
    }
    return damaged;
}

// The damaged pieces, then the info, batch and checksum files where the recovery files protect them too (as
// `par2 create` over NAME.* does) and they are missing or damaged.
std::vector<std::string> DamagedFiles(const NamedSet& set, const recovery::Assessment& assessment)
{
    std::vector<std::string> damaged = DamagedPieces(set, assessment);
    // The loop takes copies, as the elements of an initializer list are const and could not be
    // moved from.
    for (std::string name : {InfoFileName(set.pieceBase), JoinBatchName(set.pieceBase), ChecksumFileName(set.pieceBase)}) {
        if (Damaged(assessment, name))
            damaged.push_back(std::move(name));
    }
    return damaged;
}

// The pieces the recovery files describe, 1 up to the first they do not, where they protect the info file
// too: the count of a set whose info file no longer gives it.
std::int32_t DescribedPieceCount(const platform::Folder& folder, const NamedSet& set)
{
    // No piece count is known yet, so this reading is bounded by the constant largest slice size
    // and not by the pieces. ReadAndAssess reads the files again with the narrower limit once the
    // count is set.
    const recovery::RecoveryData data = recovery::ReadRecoveryFiles(folder, set.pieceBase,
                                                                    platform::AvailableProcessors(),
                                                                    recovery::kLargestSliceSize);
    std::set<std::int32_t> numbers;
    bool describesInfoFile = false;
    for (const recovery::DescribedFile& file : data.described) {
        if (!file.description)
            continue;
        describesInfoFile = describesInfoFile || file.description->name == InfoFileName(set.pieceBase);
        // The upper bound is the largest 32-bit number because the real count is unknown. Names
        // that are not pieces of this base name and layout give nothing.
        if (const std::optional<std::int32_t> n = PieceNumberOf(file.description->name, set.pieceBase, set.layout,
                                                                std::numeric_limits<std::int32_t>::max()))
            numbers.insert(*n);
    }
    std::int32_t count = 0;
    // Descriptions of pieces 1, 2 and 4 give a count of 2, so a stray higher number cannot stretch
    // the set. If the info file is not described, the result is 0 and RepairSet reports that there
    // are no pieces.
    while (describesInfoFile && numbers.contains(count + 1))
        ++count;
    return count;
}

} // namespace

bool IsSetRecoveryFile(const std::string& baseName, std::string_view name)
{
    return recovery::IsRecoveryFileName(baseName, name);
}

// Refuses what it can before anything is made, then plans, makes and publishes in that order.
// Returning before the publishing loop leaves the older recovery files as they were, since the new
// ones are still pending and go with the local that owns them.
MessageId ProtectSet(const NamedSet& set, const RecoveryAmount& amount, StatusSink& status, bool durable,
                     FailureDetail* detail)
{
    // Has to come before the count is cast to unsigned below, where a negative one would become a
    // huge number.
    if (set.pieceCount < 1)
        return ShowMessage(status, MessageId::IDS_NOPIECES);
    if (!recovery::Md5Available())
        return ShowMessage(status, MessageId::IDS_NODIGESTLIBRARY);
    // Declared at function level so that the folder and its lock last until the new files are
    // named and the stale ones removed.
    platform::Folder folder;
    platform::RunLock lock;
    if (const std::optional<RunRefusal> refused =
            OpenSetFolder(set.folder, set.pieceBase, platform::RunLock::Mode::Exclusive, folder, lock))
        return ShowRefusal(status, *refused, detail);
    // Recovery files record the pieces as they lie. Made over a set with a problem, they would
    // protect the damage, so the set has to be whole first.
    const PieceSet pieces = LookUpAllPieces(folder, set.pieceBase, set.pieceCount, set.layout);
    if (pieces.problem)
        return Failed(status, detail, *pieces.problem, pieces.problemPiece, 0);
    const std::uint64_t wanted = amount.piecesOf(set.pieceCount);
    // As many recovery pieces as the set has are still accepted: with 10 pieces, 10 pass and 11
    // are refused. This bound also lets the later cast to 32 bits lose nothing.
    if (wanted > static_cast<std::uint64_t>(set.pieceCount))
        return ShowMessage(status, MessageId::IDS_RECOVERYBEYONDSET, std::to_string(set.pieceCount));
    // Exactly half the slice limit still passes. The plan below may refuse for its own reasons and
    // then gives the same message.
    if (set.pieceCount > static_cast<std::int32_t>(recovery::kMostInputSlices / 2))
        return ShowMessage(status, MessageId::IDS_TOOMANYFORRECOVERY);

    AllowOpenFiles(static_cast<std::uint64_t>(set.pieceCount));
    // Owns the open pieces, while protectedFiles holds bare descriptor numbers. It therefore has
    // to outlive MakeRecoveryFiles, and moving a file into it must not close the descriptor.
    std::vector<platform::File> opened;
    std::vector<recovery::ProtectedFile> protectedFiles;
    for (std::int32_t n = 1; n <= set.pieceCount; ++n) {
        std::string name = PieceName(set.pieceBase, set.layout, n);
        platform::File file = folder.openForReading(name);
        const std::optional<platform::FileInfo> info = file.isOpen() ? file.status() : std::nullopt;
        // A name that opens but is not a regular file, such as a folder, is refused like one that
        // cannot be opened.
        if (!info || !info->isRegular)
            return Failed(status, detail, MessageId::IDS_PIECEREADERROR, name, file.errorCode());
        protectedFiles.push_back({std::move(name), file.descriptor(), info->size});
        opened.push_back(std::move(file));
    }
    const auto planned =
        recovery::PlanRecovery(set.pieceBase, protectedFiles, pieces.pieceSize, static_cast<std::uint32_t>(wanted));
    if (std::holds_alternative<recovery::PlanRefusal>(planned))
        return ShowMessage(status, MessageId::IDS_TOOMANYFORRECOVERY);
    const recovery::RecoveryPlan& plan = std::get<recovery::RecoveryPlan>(planned);
    // The recovery files get the permission bits of the first piece, so they are as readable as
    // the set they protect.
    recovery::MakingOutcome made = recovery::MakeRecoveryFiles(folder, protectedFiles, plan, pieces.first.permissions,
                                                               platform::AvailableProcessors());
    switch (made.status) {
    case recovery::MakingOutcome::Status::Done:
        break;
    case recovery::MakingOutcome::Status::Interrupted:
        return ShowMessage(status, MessageId::IDS_INTERRUPTED);
    case recovery::MakingOutcome::Status::ReadFailed:
        return Failed(status, detail, MessageId::IDS_PIECEREADERROR, made.file, made.errorCode);
    case recovery::MakingOutcome::Status::WriteFailed:
        return Failed(status, detail, MessageId::IDS_DIVIDEERROR, made.file, made.errorCode);
    }
    // The last point at which an interruption leaves the older recovery files untouched; the loop
    // below starts to replace them.
    if (platform::InterruptingSignal() != 0)
        return ShowMessage(status, MessageId::IDS_INTERRUPTED);

    // Older recovery files of this name that the new ones do not replace would describe other slices.
    std::vector<std::string> stale;
    // The names are collected now and removed after publishing. If a new file cannot be named, the
    // stale ones are thus still there.
    folder.list([&](std::string_view name) {
        if (recovery::IsRecoveryFileName(set.pieceBase, name) &&
            std::none_of(made.files.begin(), made.files.end(), [&](const recovery::MadeFile& file) { return file.name == name; }))
            stale.emplace_back(name);
    });
    for (recovery::MadeFile& file : made.files) { // the index comes last: with it, every volume is there
        status.showStatus(file.name);
        // Files named before a failure keep their names: if the third of five fails, two are
        // published and the stale ones are not removed.
        if (const int error = Publish(file.file, file.name, durable); error != 0)
            return Failed(status, detail, MessageId::IDS_DIVIDEERROR, file.name, error);
    }
    for (const std::string& name : stale)
        folder.remove(name);
    // The folder is synced last so that one call covers both the new names and the removals.
    if (const platform::Done synced = durable ? folder.sync() : platform::Done{}; !synced)
        return Failed(status, detail, MessageId::IDS_DIVIDEERROR, set.folder, synced.error);
    return ShowMessage(status, MessageId::IDS_FINISHED);
}

// Brings back the damaged files of a set in place. The order is lock, count, assess, refuse,
// rebuild, publish; the folder keeps its files under their names until the rebuild has ended as
// Done.
MessageId RepairSet(const NamedSet& named, StatusSink& status, bool durable, FailureDetail* detail)
{
    platform::Folder folder;
    platform::RunLock lock;
    // Taken before the first read, because the assessment has to stay true until the rebuilt files
    // replace the damaged ones.
    if (const std::optional<RunRefusal> refused =
            OpenSetFolder(named.folder, named.pieceBase, platform::RunLock::Mode::Exclusive, folder, lock))
        return ShowRefusal(status, *refused, detail);
    // A copy, since the piece count may have to be filled in from the recovery files and the
    // caller's set is const.
    NamedSet set = named;
    // An info file that counts no pieces is rebuilt with them where the recovery files protect it.
    if (set.pieceCount < 1)
        set.pieceCount = DescribedPieceCount(folder, set);
    if (set.pieceCount < 1)
        return ShowMessage(status, MessageId::IDS_NOPIECES);
    RecoveryState state = ReadAndAssess(folder, set);
    // Asked before UnusableRecovery, which does not tell a set without recovery files from one
    // whose files are unusable.
    if (state.data.fileNames.empty())
        return Failed(status, detail, MessageId::IDS_NORECOVERY, recovery::IndexFileName(set.pieceBase), 0);
    // An interruption concerns no file. The other reasons name the index, which stands for the
    // recovery files as a group.
    if (const std::optional<MessageId> unusable = UnusableRecovery(state))
        return *unusable == MessageId::IDS_INTERRUPTED
                   ? ShowMessage(status, *unusable)
                   : Failed(status, detail, *unusable, recovery::IndexFileName(set.pieceBase), 0);
    for (const std::string& piece : state.contradicted)
        ShowMessage(status, MessageId::IDS_RECOVERYCONTRADICTS, piece);
    // Has to come before the test for an empty damage list: a missing piece that is not described
    // is not in that list, and the set would be reported whole.
    if (const std::optional<std::string> piece = UndescribedDamage(folder, set, state.assessment))
        return Failed(status, detail, MessageId::IDS_NOTPROTECTED, *piece, 0);
    if (platform::InterruptingSignal() != 0)
        return ShowMessage(status, MessageId::IDS_INTERRUPTED);
    const std::vector<std::string> damaged = DamagedFiles(set, state.assessment);
    if (damaged.empty())
        return ShowMessage(status, MessageId::IDS_SETWHOLE);
    // Refuses before Rebuild is started. Rebuild can still find for itself that there are too few
    // slices, which the switch below handles.
    if (state.assessment.shortBy() > 0)
        return ShowMessage(status, MessageId::IDS_CANNOTREBUILD, std::to_string(state.assessment.shortBy()));

    // A rebuilt piece gets what its siblings have: their permission bits and the source's times.
    std::optional<platform::FileInfo> sibling;
    // Stops at the first undamaged piece that has an entry. With pieces 1 and 2 damaged, piece 3
    // is the sibling; with every piece damaged there is none.
    for (std::int32_t n = 1; n <= set.pieceCount && !sibling; ++n) {
        const std::string name = PieceName(set.pieceBase, set.layout, n);
        if (std::find(damaged.begin(), damaged.end(), name) == damaged.end())
            sibling = folder.entry(name);
    }
    // True for whatever is in the damaged list, so the info, batch and checksum files count here
    // as well as pieces. Pieces that the checksum file showed whole are not in the list and keep
    // their bytes.
    const auto isPiece = [&](const std::string& name) {
        return std::find(damaged.begin(), damaged.end(), name) != damaged.end();
    };
    recovery::RebuildOutcome rebuilt = recovery::Rebuild(folder, state.data, state.assessment, isPiece,
                                                         sibling ? sibling->permissions : PiecePermissions(folder, set.pieceBase),
                                                         platform::AvailableProcessors());
    // A status other than Done returns here with no file published. A lack of slices gives a
    // number to show, while a read, write or proof failure names the file it concerns.
    switch (rebuilt.status) {
    case recovery::RebuildOutcome::Status::Done:
        break;
    case recovery::RebuildOutcome::Status::NotEnough:
        return ShowMessage(status, MessageId::IDS_CANNOTREBUILD, std::to_string(rebuilt.shortBy));
    case recovery::RebuildOutcome::Status::TooMuchLost:
        return ShowMessage(status, MessageId::IDS_TOOMUCHLOST, std::to_string(rebuilt.lost));
    case recovery::RebuildOutcome::Status::Interrupted:
        return ShowMessage(status, MessageId::IDS_INTERRUPTED);
    case recovery::RebuildOutcome::Status::ReadFailed:
        return Failed(status, detail, MessageId::IDS_PIECEREADERROR, rebuilt.file, rebuilt.errorCode);
    case recovery::RebuildOutcome::Status::WriteFailed:
        return Failed(status, detail, MessageId::IDS_DIVIDEERROR, rebuilt.file, rebuilt.errorCode);
    case recovery::RebuildOutcome::Status::NotProven:
        return Failed(status, detail, MessageId::IDS_REBUILDFAILED, rebuilt.file, 0);
    }
    // Past this point files start to take their final names, so a late signal is honoured here and
    // not halfway through the set.
    if (platform::InterruptingSignal() != 0)
        return ShowMessage(status, MessageId::IDS_INTERRUPTED);
    // Windows replaces no file that is open: the pieces as found are closed before rebuilt ones take their names.
    state.assessment.opened.clear();
    // Publishes in name order, whatever order the rebuild produced, which also keeps the status
    // display orderly.
    std::sort(rebuilt.files.begin(), rebuilt.files.end(),
              [](const recovery::RebuiltFile& a, const recovery::RebuiltFile& b) { return a.name < b.name; });
    for (recovery::RebuiltFile& file : rebuilt.files) {
        status.showStatus(file.name);
        // Set before Publish, which closes the file. Without a sibling the rebuilt file keeps the
        // times it got when it was written.
        if (sibling)
            file.file.file().setTimes(sibling->times);
        if (const int error = Publish(file.file, file.name, durable); error != 0)
            return Failed(status, detail, MessageId::IDS_DIVIDEERROR, file.name, error);
    }
    // In a durable run the new names have to reach the disk too, not just the bytes that Publish
    // flushed.
    if (const platform::Done synced = durable ? folder.sync() : platform::Done{}; !synced)
        return Failed(status, detail, MessageId::IDS_DIVIDEERROR, set.folder, synced.error);
    // The number covers rebuilt info, batch and checksum files as well as pieces.
    ShowMessage(status, MessageId::IDS_PIECESREBUILT, std::to_string(rebuilt.files.size()));
    return ShowMessage(status, MessageId::IDS_FINISHED);
}

// The order of members matters. They are destroyed from last to first, so the thread goes first,
// and a jthread joins when destroyed, while the pieces, plan and outcome it works on still exist.
struct DivisionRecovery::State {
    std::vector<recovery::ProtectedFile> pieces;
    std::optional<recovery::RecoveryPlan> plan;
    recovery::MakingOutcome outcome;
    std::jthread worker;
};

// Plans from sizes alone, so a refusal is known before the source is read. A refusal is left in
// m_refusal and not thrown, and the plan then stays empty; start reads the plan without testing
// it, so it may be called only when there was no refusal.
DivisionRecovery::DivisionRecovery(const std::string& baseName, std::uint64_t sourceSize, std::uint64_t pieceSize,
                                   std::int64_t pieceCount, const RecoveryAmount& amount)
    : m_state(std::make_unique<State>())
{
    if (!recovery::Md5Available()) {
        m_refusal = MessageId::IDS_NODIGESTLIBRARY;
        return;
    }
    const std::uint64_t wanted = amount.piecesOf(pieceCount);
    // The same bounds as in ProtectSet, so that dividing with recovery files and adding them later
    // accept the same amounts.
    if (wanted > static_cast<std::uint64_t>(pieceCount)) {
        m_refusal = MessageId::IDS_RECOVERYBEYONDSET;
        return;
    }
    if (pieceCount > static_cast<std::int64_t>(recovery::kMostInputSlices / 2)) {
        m_refusal = MessageId::IDS_TOOMANYFORRECOVERY;
        return;
    }
    for (std::int64_t n = 1; n <= pieceCount; ++n) {
        // Describes each piece as a range of the source. A source of 250 bytes in pieces of 100
        // gives offsets 0, 100 and 200 and sizes 100, 100 and 50. The piece count has to match the
        // sizes: an offset beyond the source would make the unsigned subtraction wrap. The
        // descriptor stays -1 until start fills it in.
        const std::uint64_t offset = static_cast<std::uint64_t>(n - 1) * pieceSize;
        m_state->pieces.push_back({MakePieceName(baseName, n), -1, std::min(pieceSize, sourceSize - offset), offset});
    }
    auto planned = recovery::PlanRecovery(baseName, m_state->pieces, pieceSize, static_cast<std::uint32_t>(wanted));
    if (std::holds_alternative<recovery::PlanRefusal>(planned))
        m_refusal = MessageId::IDS_TOOMANYFORRECOVERY;
    else
        m_state->plan = std::get<recovery::RecoveryPlan>(std::move(planned));
}

// Defaulted here and not in the class, because the unique_ptr needs the complete State to destroy
// it. Destroying it also waits for a thread that is still running.
DivisionRecovery::~DivisionRecovery() = default;

std::uint64_t DivisionRecovery::bytes() const
{
    // A refused plan takes no space, so a caller may ask for the size without looking at the
    // refusal first.
    if (!m_state->plan)
        return 0;
    const recovery::RecoveryPlan& plan = *m_state->plan;
    // The index data is counted once for the index file and once more per volume; each recovery
    // slice adds its lead and its bytes. With an index of 1000 bytes, 2 volumes and 5 slices that
    // is 3000 plus 5 times lead and slice. The slice count is widened to 64 bits before it is
    // multiplied.
    return plan.indexSize * (plan.volumes.size() + 1) + std::uint64_t{plan.recoverySlices} * (recovery::kRecoverySliceLead + plan.sliceSize);
}

// The thread uses the caller's folder by reference and the source by its bare descriptor, so both
// have to stay open and in place until finish has returned or this object is gone.
void DivisionRecovery::start(const platform::Folder& folder, const platform::File& source, mode_t permissions)
{
    // The pieces share one descriptor and are told apart by their offsets. This has to be done
    // before the thread starts, as it reads the same list.
    for (recovery::ProtectedFile& piece : m_state->pieces)
        piece.fd = source.descriptor();
    // The thread gets the State on the heap and not this object, so it does not depend on where
    // this object lies.
    State* state = m_state.get();
    state->worker = std::jthread([state, &folder, permissions] {
        state->outcome = recovery::MakeRecoveryFiles(folder, state->pieces, *state->plan, permissions,
                                                     platform::AvailableProcessors());
    });
}

// Waits for the maker and passes on either its files or the reason there are none. The file
// handles are moved out, so a second call would not yield them again.
DivisionRecovery::Made DivisionRecovery::finish()
{
    Made made;
    // Joining is what makes the outcome readable without a lock, as the thread has then finished
    // writing it. The test skips a thread that was not started or was joined before.
    if (m_state->worker.joinable())
        m_state->worker.join();
    recovery::MakingOutcome& outcome = m_state->outcome;
    switch (outcome.status) {
    case recovery::MakingOutcome::Status::Done:
        // Keeps the maker's order, in which the index comes last, so that a caller publishing in
        // this order names the volumes first.
        for (recovery::MadeFile& file : outcome.files)
            made.files.emplace_back(file.name, std::move(file.file));
        break;
    case recovery::MakingOutcome::Status::Interrupted:
        made.failure = MessageId::IDS_INTERRUPTED;
        break;
    case recovery::MakingOutcome::Status::ReadFailed:
        made.failure = MessageId::IDS_PIECEREADERROR;
        made.detail = {outcome.file, outcome.errorCode};
        break;
    case recovery::MakingOutcome::Status::WriteFailed:
        made.failure = MessageId::IDS_DIVIDEERROR;
        made.detail = {outcome.file, outcome.errorCode};
        break;
    }
    return made;
}

// Returns empty both when there is nothing to rebuild and when the damaged pieces now wait in
// m_files; the join goes on in either case. A message id stops the join, with its text in insert
// and the file and error in detail.
std::optional<MessageId> JoinRebuild::prepare(const platform::Folder& pieces, const platform::Folder& scratch,
                                             const std::string& pieceBase, std::int32_t pieceCount,
                                             const SetLayout& layout, std::string& insert, FailureDetail* detail)
{
    // Carries just what names the pieces. The folder itself is passed on as the open handle.
    NamedSet set;
    set.pieceBase = pieceBase;
    set.pieceCount = pieceCount;
    set.layout = layout;
    const RecoveryState state = ReadAndAssess(pieces, set);
    // Without MD5 the files cannot be read: a set that needs them says why they were not used.
    if (state.data.unreadable && LookUpAllPieces(pieces, pieceBase, pieceCount, layout).problem)
        return MessageId::IDS_NODIGESTLIBRARY;
    if (platform::InterruptingSignal() != 0)
        return MessageId::IDS_INTERRUPTED;
    // Stored ahead of the early returns, so that the caller can still tell of contradictions or
    // foreign files when nothing is rebuilt.
    m_contradicted = state.contradicted;
    m_foreign = state.foreign;
    if (state.data.fileNames.empty() || !state.assessment.usable)
        return std::nullopt; // the join goes on as without recovery files, and refuses what it finds
    // Pieces alone, unlike in RepairSet: a damaged info, batch or checksum file does not lead to a
    // rebuild here.
    const std::vector<std::string> damaged = DamagedPieces(set, state.assessment);
    if (damaged.empty())
        return std::nullopt;
    // Keeps the message text apart from the file it concerns. With too few slices the text is a
    // number and the file is empty, while for a failed read both are the file's name.
    const auto refuse = [&](MessageId id, std::string text, const std::string& file, int error) {
        insert = std::move(text);
        if (detail)
            *detail = {file, error};
        return id;
    };
    // Reached only when some described piece is damaged. If the undescribed ones are the sole
    // trouble, prepare has already returned and leaves them to the join.
    if (const std::optional<std::string> piece = UndescribedDamage(pieces, set, state.assessment))
        return refuse(MessageId::IDS_NOTPROTECTED, *piece, *piece, 0);
    if (state.assessment.shortBy() > 0)
        return refuse(MessageId::IDS_CANNOTREBUILD, std::to_string(state.assessment.shortBy()), {}, 0);
    std::optional<platform::FileInfo> sibling;
    for (std::int32_t n = 1; n <= pieceCount && !sibling; ++n) {
        const std::string name = PieceName(pieceBase, layout, n);
        if (std::find(damaged.begin(), damaged.end(), name) == damaged.end())
            sibling = pieces.entry(name);
    }
    const auto isDamaged = [&](const std::string& name) {
        return std::find(damaged.begin(), damaged.end(), name) != damaged.end();
    };
    // Reads from the assessed pieces and writes to scratch, so the set's own folder is not changed
    // by a join.
    recovery::RebuildOutcome rebuilt =
        recovery::Rebuild(scratch, state.data, state.assessment, isDamaged,
                          sibling ? sibling->permissions : PiecePermissions(pieces, pieceBase),
                          platform::AvailableProcessors());
    // As in RepairSet, but a failed write is reported as a problem with creating the target, since
    // the files go to scratch. An interruption leaves insert and detail as they were.
    switch (rebuilt.status) {
    case recovery::RebuildOutcome::Status::Done:
        break;
    case recovery::RebuildOutcome::Status::NotEnough:
        return refuse(MessageId::IDS_CANNOTREBUILD, std::to_string(rebuilt.shortBy), {}, 0);
    case recovery::RebuildOutcome::Status::TooMuchLost:
        return refuse(MessageId::IDS_TOOMUCHLOST, std::to_string(rebuilt.lost), {}, 0);
    case recovery::RebuildOutcome::Status::Interrupted:
        return MessageId::IDS_INTERRUPTED;
    case recovery::RebuildOutcome::Status::ReadFailed:
        return refuse(MessageId::IDS_PIECEREADERROR, rebuilt.file, rebuilt.file, rebuilt.errorCode);
    case recovery::RebuildOutcome::Status::WriteFailed:
        return refuse(MessageId::IDS_TARGETCREATEERROR, rebuilt.file, rebuilt.file, rebuilt.errorCode);
    case recovery::RebuildOutcome::Status::NotProven:
        return refuse(MessageId::IDS_REBUILDFAILED, rebuilt.file, rebuilt.file, 0);
    }
    for (recovery::RebuiltFile& file : rebuilt.files) {
        if (sibling) // the pieces carry the source's times, and so the joined file gets them
            file.file.file().setTimes(sibling->times);
        // The files are kept open and are not published: the join reads them through info and
        // open, and they last as long as m_files holds them.
        m_files.push_back({file.name, std::move(file.file)});
    }
    return std::nullopt;
}

// Empty for a name that was not rebuilt, so that a caller can tell a rebuilt piece from one that
// lies in the set's folder.
std::optional<platform::FileInfo> JoinRebuild::info(const std::string& name) const
{
    for (Rebuilt& rebuilt : m_files) {
        if (rebuilt.name == name)
            return rebuilt.file.file().status();
    }
    return std::nullopt;
}

// A name that was not rebuilt gives a default File. Reopening lets a piece be read more than once
// without one reader moving the offset of another.
platform::File JoinRebuild::open(const std::string& name) const
{
    for (Rebuilt& rebuilt : m_files) {
        if (rebuilt.name == name) // a descriptor of its own, whose offset starts at 0
            return rebuilt.file.file().reopenForReading();
    }
    return {};
}

RecoveryReport ReportRecovery(const NamedSet& set)
{
    RecoveryReport report;
    const platform::Folder folder = platform::Folder::Open(set.folder);
    if (!folder.isOpen())
        return report;
    const RecoveryState state = ReadAndAssess(folder, set);
    // Set before the usability test, so that unusable files are still reported as found, with one
    // line that says why they do not serve.
    report.found = !state.data.fileNames.empty();
    if (!report.found)
        return report;
    // Lines and inserts are parallel lists, so a message without an insert adds an empty string to
    // keep the positions matched.
    const auto line = [&](MessageId id, std::string insert = {}) {
        report.lines.push_back(id);
        report.inserts.push_back(std::move(insert));
    };
    // The assessment may be unfilled here, so the report ends before slices or damage are read
    // from it.
    if (const std::optional<MessageId> unusable = UnusableRecovery(state)) {
        line(*unusable);
        return report;
    }
    for (const std::string& piece : state.contradicted)
        line(MessageId::IDS_RECOVERYCONTRADICTS, piece);
    line(MessageId::IDS_RECOVERYSLICES, std::to_string(state.assessment.recoverySlices));
    report.damagedPieces = DamagedPieces(set, state.assessment);
    // One verdict is chosen, from the strongest obstacle down: undescribed damage, then a whole
    // set, then too few slices, and otherwise how many slices a rebuild would have to restore.
    if (const std::optional<std::string> piece = UndescribedDamage(folder, set, state.assessment))
        line(MessageId::IDS_NOTPROTECTED, *piece);
    else if (state.assessment.missingSlices == 0 && report.damagedPieces.empty()) {
        if (state.contradicted.empty()) // else the slices of a piece the checksum file vouches for do not
            line(MessageId::IDS_SLICESWHOLE);
    }
    else if (state.assessment.shortBy() > 0)
        line(MessageId::IDS_CANNOTREBUILD, std::to_string(state.assessment.shortBy()));
    else
        line(MessageId::IDS_CANREBUILD, std::to_string(state.assessment.missingSlices));
    return report;
}

} // namespace pelk
