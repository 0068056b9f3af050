/*
 * Turns whatever keeps a run from starting into a RunRefusal, where an empty result means go on.
 * OpenWholeSet goes through OpenSetFolder, which opens the folder before locking in it, and the
 * first refusal ends the chain. The folder and lock land in the caller's objects, even when a
 * later step refuses. Nothing is shown until the caller hands the refusal to ShowRefusal.
 */
#include "engine/publish/run_folder.h"

#include "engine/publish/left_behind.h"

namespace pelk {

std::string ObstacleInsert(const std::string& path, const std::string& owner)
{
    // Path "a.001" with owner "ann" gives "a.001 (ann)"; with no owner, the bare path.
    return owner.empty() ? path : path + " (" + owner + ")";
}

std::optional<RunRefusal> OpenRunFolder(const std::string& path, platform::Folder& folder)
{
    folder = platform::Folder::Open(path);
    if (!folder.isOpen())
        return RunRefusal{MessageId::IDS_FOLDERERROR, {path, folder.errorCode()}, path};
    return std::nullopt;
}

std::optional<RunRefusal> LockRun(const platform::Folder& folder, std::string_view key, platform::RunLock::Mode mode,
                                  platform::RunLock& lock)
{
    SettleLeftBehind(folder); // before the run's own lock, which a killed run's set may need
    lock = platform::RunLock::Acquire(folder, key, mode);
    // Only Busy and Obstructed refuse; any other state, a folder without locks included, falls
    // through to the empty result.
    if (lock.state() == platform::RunLock::State::Busy)
        return RunRefusal{MessageId::IDS_SETBUSY, {}, {}};
    if (lock.state() == platform::RunLock::State::Obstructed) {
        RunRefusal refusal{MessageId::IDS_FILEINTHEWAY, {}, {}};
        refusal.detail.file = lock.obstacle().path;
        refusal.insert = ObstacleInsert(lock.obstacle().path, lock.obstacle().owner);
        return refusal;
    }
    return std::nullopt;
}

MessageId ShowRefusal(StatusSink& status, const RunRefusal& refusal, FailureDetail* detail)
{
    if (detail)
        *detail = refusal.detail;
    return ShowMessage(status, refusal.id, refusal.insert);
}

std::optional<RunRefusal> OpenSetFolder(const std::string& path, std::string_view key, platform::RunLock::Mode mode,
                                        platform::Folder& folder, platform::RunLock& lock)
{
    if (std::optional<RunRefusal> refused = OpenRunFolder(path, folder))
        return refused;
    return LockRun(folder, key, mode, lock);
}

std::optional<RunRefusal> OpenWholeSet(const NamedSet& set, std::optional<MessageId> missingDigest, WholeSetRun& run)
{
    // This check and the next touch no disk, so refusing here leaves `run` as it was.
    if (set.pieceCount < 1)
        return RunRefusal{MessageId::IDS_NOPIECES, {}, {}};
    if (missingDigest)
        return RunRefusal{*missingDigest, {}, {}};
    if (std::optional<RunRefusal> refused =
            OpenSetFolder(set.folder, set.pieceBase, platform::RunLock::Mode::Exclusive, run.folder, run.lock))
        return refused;
    // Looked up only under the exclusive lock and after settling, so the pieces found are not
    // those of a half-made step.
    run.pieces = LookUpAllPieces(run.folder, set.pieceBase, set.pieceCount, set.layout);
    if (run.pieces.problem) {
        RunRefusal refusal{*run.pieces.problem, {}, {}}; // built in steps: GCC's mingw build misreads a braced one
        refusal.detail.file = run.pieces.problemPiece;
        refusal.insert = run.pieces.problemPiece;
        return refusal;
    }
    return std::nullopt;
}

} // namespace pelk
