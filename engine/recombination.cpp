/*
 * Joins the numbered pieces of a set into one file. Each call of Recombine() makes one
 * Recombination, whose run() checks the request, takes the locks, prepares rebuilt pieces and
 * looks up the set, then has appendPiece() add the pieces in order to a pending file. That file
 * gets the target's name only after its bytes have been written and, where checksums are active,
 * compared. The running byte count m_done feeds the progress display, the early disk writes and
 * the offsets given to the checksum check.
 */
#include "recombination.h"

#include <cerrno>
#include <optional>

#include "block_transfer.h"
#include "piece_lookup.h"
#include "platform/file_system.h"
#include "platform/folder.h"
#include "platform/interruption.h"
#include "platform/pending_file.h"
#include "platform/run_lock.h"
#include "set_checksums.h"
#include "set_recovery.h"
#include "split_path.h"
#include "split_set_files.h"

namespace pelk {
namespace {

using platform::FileInfo;

constexpr std::size_t kTargetNameRoom = 254;

// A durable join starts the disk's writes after every this many bytes.
constexpr std::uint64_t kWritebackStep = std::uint64_t{8} << 20;

// A joined file's lock key: a slash, which no set's base name holds, keeps it apart from the sets' keys.
std::string JoinedFileLockKey(const std::string& name)
{
    return "/" + name;
}

// Good for one run: m_done and m_transferBegun are not reset. The request and the sinks are held
// by reference and must outlive the object.
class Recombination {
public:
    Recombination(const RecombinationRequest& request, const DisplaySinks& sinks, FailureDetail* detail)
        : m_request(request)
        , m_sinks(sinks)
        , m_detail(detail)
    {
    }

    MessageId run();

private:
    MessageId show(MessageId id, std::string_view insert = {}) { return ShowMessage(m_sinks.status, id, insert); }
    // Ends a failed run: its detail, the end of a begun transfer (before the message, as displays expect).
    MessageId fail(MessageId id, const std::string& file, int error, std::string_view insert)
    {
        if (m_detail)
            *m_detail = {file, error};
        // A run that fails before transferBegun() was called must not report an end, or the
        // display would see an end without a beginning.
        if (m_sinks.transfer && m_transferBegun)
            m_sinks.transfer->transferEnded();
        return show(id, insert);
    }
    MessageId fail(MessageId id, const std::string& file, int error) { return fail(id, file, error, file); }
    // Here and in appendPiece() an empty result means go on; a value is a message already shown,
    // which run() returns as its own result.
    std::optional<MessageId> openFolders();
    std::optional<MessageId> appendPiece(std::int32_t n, platform::File& target);

    const RecombinationRequest& m_request;
    const DisplaySinks& m_sinks;
    FailureDetail* m_detail;
    platform::Folder m_pieces;
    platform::Folder m_destination;
    std::string m_pieceBase;
    PieceSet m_set;
    BlockTransfer m_transfer;
    std::uint64_t m_done = 0;
    bool m_transferBegun = false;
    ChecksumCheck m_check;
    JoinRebuild m_rebuild;
};

// The pieces' folder is tried first, so when neither folder opens, that one is reported.
std::optional<MessageId> Recombination::openFolders()
{
    for (auto [folder, path] :
         {std::pair{&m_pieces, &m_request.piecesFolder}, std::pair{&m_destination, &m_request.destination}}) {
        *folder = platform::Folder::Open(*path);
        if (!folder->isOpen()) {
            if (m_detail)
                *m_detail = {*path, folder->errorCode()};
            return show(MessageId::IDS_FOLDERERROR);
        }
    }
    return std::nullopt;
}

// Appends piece `n` to the target in block passes.
std::optional<MessageId> Recombination::appendPiece(std::int32_t n, platform::File& target)
{
    const std::string name = PieceName(m_pieceBase, m_request.layout, n);
    // A piece that m_rebuild knows is read from there and not from the pieces' folder. The lookup
    // in run() asks the same m_rebuild.info(), so both take a piece from the same source.
    platform::File piece = m_rebuild.info(name) ? m_rebuild.open(name) : m_pieces.openForReading(name);
    if (!piece.isOpen())
        return fail(MessageId::IDS_PIECEREADERROR, name, piece.errorCode());
    // What was opened must still be the piece that was looked up: a regular file of the expected size.
    const std::optional<FileInfo> opened = piece.status();
    if (!opened || !opened->isRegular)
        return fail(MessageId::IDS_PIECENOTREGULAR, name, 0);
    const std::uint64_t length = ExpectedPieceSize(m_set, n, m_request.pieceCount);
    if (opened->size != length)
        return fail(MessageId::IDS_PIECESHAPE, name, 0);

    // A piece of two blocks and 10 bytes gives fullBlocks = 2 and rest = 10. An empty piece gives
    // 0 and 0, so no pass runs and only the flush at the end is left.
    const std::uint64_t fullBlocks = length / kBlockSize;
    const std::uint64_t rest = length % kBlockSize;
    m_sinks.status.showStatus(name);
    if (m_sinks.transfer)
        m_sinks.transfer->pieceBegun(n);
    m_sinks.piece.setRange(ProgressBound(fullBlocks));
    m_sinks.piece.setPosition(0);
    // Turns a transfer's outcome into the run's result: a read failure names the piece, a write
    // failure names the target and shows its message without an insert.
    const auto failed = [&](BlockTransfer::Outcome outcome) -> std::optional<MessageId> {
        switch (outcome.kind) {
        case BlockTransfer::Outcome::Kind::Moved:
            return std::nullopt;
        case BlockTransfer::Outcome::Kind::ReadFailed:
            return fail(MessageId::IDS_PIECEREADERROR, name, outcome.error);
        case BlockTransfer::Outcome::Kind::WriteFailed:
            break;
        }
        return fail(MessageId::IDS_DISKSIZEERROR, m_request.targetName, outcome.error, {});
    };
    // One pass of at most a block. The signal is looked at before each pass, so an interruption
    // takes effect between blocks and not only between pieces. The count grows only after queue()
    // has reported no failure.
    const auto moved = [&](std::uint64_t count) -> std::optional<MessageId> {
        if (platform::InterruptingSignal() != 0)
            return fail(MessageId::IDS_INTERRUPTED, {}, 0);
        if (auto failure = failed(m_transfer.queue(piece, target, count)))
            return failure;
        m_done += count;
        if (m_sinks.transfer)
            m_sinks.transfer->bytesMoved(m_done);
        return std::nullopt;
    };
    for (std::uint64_t k = 1; k <= fullBlocks; ++k) {
        m_sinks.piece.setPosition(static_cast<std::int64_t>(k));
        if (auto failure = moved(kBlockSize))
            return failure;
    }
    // The shorter last pass leaves the piece's progress where the full blocks brought it.
    if (rest != 0) {
        if (auto failure = moved(rest))
            return failure;
    }
    return failed(m_transfer.flush()); // the piece counts as appended only once all its bytes are in
}

// The checks that need only the request and the info file come first, then folders, locks and
// lookups. Nothing is created for the target until all of them have passed, and the earlier exits
// use show() because no transfer has begun.
MessageId Recombination::run()
{
    const RecombinationRequest& request = m_request;
    m_sinks.status.showStatus({});
    if (request.infoPath.empty())
        return show(MessageId::IDS_NOFILENAME);
    const std::optional<FileInfo> info = platform::LookUpWithoutPrompts(request.infoPath);
    if (!info)
        return show(MessageId::IDS_NOFILE);
    if (info->isDirectory)
        return show(MessageId::IDS_ISDIRECTORY);

    // Without a base name in the request, the info file's own name serves as the pieces' base.
    m_pieceBase = request.pieceBase.empty() ? SplitPath(request.infoPath).name : request.pieceBase;
    // A longer name is cut to its first 254 bytes, and the cut name is the one checked, locked and
    // published.
    const std::string target = request.targetName.substr(0, kTargetNameRoom);
    if (request.pieceCount < 1)
        return show(MessageId::IDS_NOPIECES);
    if (target.empty())
        return show(MessageId::IDS_NOTARGETNAME);
    if (!IsUsableEntryName(target))
        return show(MessageId::IDS_BADTARGETNAME);
    if (const std::optional<MessageId> refused = openFolders())
        return *refused;
    // The same lock a division of this set takes: a join never reads pieces that are being written.
    const platform::RunLock lock = platform::RunLock::Acquire(m_pieces, m_pieceBase);
    // Only Busy ends the run; with any other state the join goes on. Both lock objects live until
    // run() returns, so they span the reading of the pieces and the publication.
    if (lock.state() == platform::RunLock::State::Busy)
        return show(MessageId::IDS_SETBUSY);
    // Two joins into one name take turns, so that the second finds the first's file where the file system
    // can only look before it renames.
    const platform::RunLock targetLock = platform::RunLock::Acquire(m_destination, JoinedFileLockKey(target));
    if (targetLock.state() == platform::RunLock::State::Busy)
        return show(MessageId::IDS_SETBUSY);
    // An early look that spares a long join whose name is already taken. An entry that appears
    // later is met by publishWithoutReplacing() at the end.
    if (m_destination.entry(target))
        return show(MessageId::IDS_TARGETEXISTS);
    std::string rebuildInsert;
    // Must come before the lookup below, whose callback asks m_rebuild about the pieces' names.
    if (const std::optional<MessageId> refused = m_rebuild.prepare(m_pieces, m_destination, m_pieceBase,
                                                                   request.pieceCount, request.layout, rebuildInsert,
                                                                   m_detail))
        return show(*refused, rebuildInsert);
    m_set = LookUpAllPieces(m_pieces, m_pieceBase, request.pieceCount, request.layout,
                            [&](const std::string& name) { return m_rebuild.info(name); });
    if (m_set.problem) {
        // The 0 in the detail means that the set itself is at fault and no system call's errno
        // applies.
        if (m_detail)
            *m_detail = {m_set.problemPiece, 0};
        return show(*m_set.problem, m_set.problemPiece);
    }

    std::string checksumInsert;
    if (const std::optional<MessageId> refused =
            m_check.load(m_pieces, m_pieceBase, request.pieceCount, target, checksumInsert, request.layout)) {
        if (m_detail)
            *m_detail = {checksumInsert, 0};
        return show(*refused, checksumInsert);
    }

    // A checked join reads the joined file back beside the writing.
    platform::PendingFile output = platform::PendingFile::Create(
        m_destination, m_set.first.permissions,
        m_check.active() ? platform::PendingFile::Access::ReadWrite : platform::PendingFile::Access::WriteOnly, target);
    // From here on failures go through fail(), which also fills the detail and ends a transfer
    // that has begun.
    if (!output.isOpen())
        return fail(MessageId::IDS_TARGETCREATEERROR, target, output.errorCode());
    m_check.followJoinedFile(output.file().descriptor());

    m_sinks.total.setRange(ProgressBound(static_cast<std::uint64_t>(request.pieceCount)));
    m_sinks.total.setPosition(0);
    m_sinks.piece.setPosition(0);
    if (m_sinks.transfer) {
        m_sinks.transfer->transferBegun(m_set.totalBytes, request.pieceCount);
        // Set directly after transferBegun(), so that each later fail() closes the transfer on the
        // display.
        m_transferBegun = true;
    }
    // The value of m_done when the disk's writes were last started. It is compared only between
    // pieces: with pieces of 3 MiB the first start comes after the third, at 9 MiB, and the next
    // after the sixth.
    std::uint64_t writtenBack = 0;
    for (std::int32_t n = 1; n <= request.pieceCount; ++n) {
        if (const std::optional<MessageId> failure = appendPiece(n, output.file()))
            return *failure;
        // The disk writes while the join goes on, so that the flush at the end finds little left to write.
        if (request.durable && m_done - writtenBack >= kWritebackStep) {
            output.file().startWriteback();
            writtenBack = m_done;
        }
        if (m_check.active()) {
            // appendPiece() has just added exactly this length to m_done, so m_done - length is
            // where the piece starts in the joined file. With pieces of 100, 100 and 50 bytes, the
            // third ends at 250 and starts at 200.
            const std::uint64_t length = ExpectedPieceSize(m_set, n, request.pieceCount);
            if (const std::optional<std::string> damaged =
                    m_check.pieceAppended(n, PieceName(m_pieceBase, m_request.layout, n), m_done - length, length))
                return fail(MessageId::IDS_PIECEDAMAGED, *damaged, 0);
        }
        m_sinks.total.setPosition(std::int64_t{n} + 1);
    }
    // The pieces are settled before the joined file is compared, so damage found in a piece is
    // reported under that piece's name and not as a fault of the whole. Both checks come before
    // the publication, so a join that fails them never gets the target's name.
    if (m_check.active()) {
        if (const std::optional<std::string> damaged = m_check.finishPieces())
            return fail(MessageId::IDS_PIECEDAMAGED, *damaged, 0);
        if (!m_check.joinedFileMatches(m_done))
            return fail(MessageId::IDS_JOINEDDAMAGED, target, 0);
    }
    // Comes after the last write, because a later one would set the modification time anew. The
    // times are the last piece's, while the permissions came from the first.
    output.file().setTimes(m_set.last.times); // a target that keeps the system's times is still whole
    // The bytes are flushed before the name is given, so that a crash cannot leave the target's
    // name on a file whose contents never reached the disk.
    if (request.durable && !output.file().syncData())
        return fail(MessageId::IDS_DISKSIZEERROR, target, errno);
    switch (output.publishWithoutReplacing(target)) {
    case platform::PendingFile::Publication::Published:
        break;
    // Another program may have made the entry since the look above; the existing file stays and
    // this join fails. EEXIST is given by hand, as the outcome itself already says what happened.
    case platform::PendingFile::Publication::NameTaken:
        return fail(MessageId::IDS_TARGETEXISTS, target, EEXIST);
    case platform::PendingFile::Publication::Refused: // only a replacing publication refuses
    case platform::PendingFile::Publication::Failed:
        return fail(MessageId::IDS_TARGETCREATEERROR, target, errno);
    }
    // The name is in place by now, so a failed close or folder flush has to take it away again, or
    // a failed run would leave a file that looks finished. The errno is saved first because
    // remove() may change it.
    if (!output.file().close() || (request.durable && !m_destination.sync())) {
        const int error = errno;
        m_destination.remove(target);
        return fail(MessageId::IDS_DISKSIZEERROR, target, error);
    }
    // The transfer ends before the closing message is shown, in the same order as in fail().
    if (m_sinks.transfer)
        m_sinks.transfer->transferEnded();
    if (m_rebuild.rebuiltCount() > 0) { // the run finished; its text also says what it rebuilt
        show(MessageId::IDS_FINISHEDREBUILT, std::to_string(m_rebuild.rebuiltCount()));
        // Returns the plain finished id although another text was shown, so a caller that compares
        // with IDS_FINISHED sees success with or without rebuilt pieces.
        return MessageId::IDS_FINISHED;
    }
    return show(MessageId::IDS_FINISHED);
}

} // namespace

// Some refusals, such as a busy set or an unusable target name, leave the detail untouched, so the
// returned id has to be read first.
MessageId Recombine(const RecombinationRequest& request, const DisplaySinks& sinks, FailureDetail* detail)
{
    return Recombination(request, sinks, detail).run();
}

// A short form for callers with only these three values; the request's other fields keep their
// defaults.
MessageId Recombine(const std::string& infoPath, const std::string& targetName, std::int32_t pieceCount,
                    const DisplaySinks& sinks)
{
    RecombinationRequest request;
    request.infoPath = infoPath;
    request.targetName = targetName;
    request.pieceCount = pieceCount;
    return Recombine(request, sinks);
}

} // namespace pelk
