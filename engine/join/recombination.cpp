#include "engine/join/recombination.h"

#include <cerrno>
#include <optional>
#include <tuple>

#include "engine/write/block_transfer.h"
#include "engine/set/piece_lookup.h"
#include "platform/file_system.h"
#include "platform/folder.h"
#include "platform/interruption.h"
#include "platform/pending_file.h"
#include "platform/run_lock.h"
#include "engine/publish/run_folder.h"
#include "engine/checksums/set_checksums.h"
#include "engine/recover/info_file_rebuild.h"
#include "engine/recover/set_recovery.h"
#include "engine/set/split_path.h"
#include "engine/set/split_set_files.h"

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

// One join: what it was asked, what it holds while it goes, and how it reports. Every way out of a run that
// does not finish is stop(), which undoes what the run made.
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
    std::optional<MessageId> checkRequest();
    std::optional<MessageId> openFolders();
    std::optional<MessageId> readRebuiltInfoFile();
    std::optional<MessageId> checkTarget();
    std::optional<MessageId> lookUpPieces();
    std::optional<MessageId> createTarget();
    void beginTransfer();
    std::optional<MessageId> writePieces();
    std::optional<MessageId> appendPiece(std::int32_t n);
    std::optional<MessageId> movePieceBytes(platform::File& piece, const std::string& name, std::uint64_t length);
    std::optional<MessageId> transferred(BlockTransfer::Outcome outcome, const std::string& piece);
    std::optional<MessageId> checkJoinedFile();
    std::optional<MessageId> publish();
    MessageId finish();

    MessageId stop(MessageId id, const FailureDetail& detail = {}, std::string_view insert = {});
    // A failure about `file`, which the message names.
    MessageId stopAt(MessageId id, const std::string& file, int error = 0) { return stop(id, {file, error}, file); }

    RecombinationRequest m_request; // with the name and count of a rebuilt info file
    const DisplaySinks& m_sinks;
    FailureDetail* m_detail;
    std::string m_pieceBase;
    std::string m_target; // the joined file's name, cut to the room an entry has
    PieceSet m_set;
    BlockTransfer m_transfer;
    std::uint64_t m_done = 0;
    bool m_transferBegun = false;
    // In the order they are made; stop() and the destructor undo them in the reverse one.
    platform::Folder m_pieces;
    platform::Folder m_destination;
    platform::RunLock m_setLock;
    platform::RunLock m_targetLock;
    JoinRebuild m_rebuild;
    ChecksumCheck m_check;
    std::optional<platform::PendingFile> m_output;
    bool m_published = false; // the joined file has its name, not yet on the medium
};

MessageId Recombination::run()
{
    m_sinks.status.showStatus({});
    for (const auto step : {&Recombination::checkRequest, &Recombination::openFolders,
                            &Recombination::readRebuiltInfoFile, &Recombination::checkTarget,
                            &Recombination::lookUpPieces, &Recombination::createTarget}) {
        if (const std::optional<MessageId> refused = (this->*step)())
            return *refused;
    }
    beginTransfer();
    for (const auto step : {&Recombination::writePieces, &Recombination::checkJoinedFile, &Recombination::publish}) {
        if (const std::optional<MessageId> failure = (this->*step)())
            return *failure;
    }
    return finish();
}

// The one way out of a run that does not finish: the joined file goes, whether pending or named already.
MessageId Recombination::stop(MessageId id, const FailureDetail& detail, std::string_view insert)
{
    if (m_published)
        m_destination.remove(m_target);
    m_output.reset();
    if (m_detail && (!detail.file.empty() || detail.error != 0))
        *m_detail = detail;
    if (m_sinks.transfer && m_transferBegun)
        m_sinks.transfer->transferEnded();
    return ShowMessage(m_sinks.status, id, insert);
}

// The request alone: refusals that need nothing but a look-up.
std::optional<MessageId> Recombination::checkRequest()
{
    if (m_request.infoPath.empty())
        return stop(MessageId::IDS_NOFILENAME);
    const std::optional<FileInfo> info = platform::LookUpWithoutPrompts(m_request.infoPath);
    if (!info)
        return stop(MessageId::IDS_NOFILE);
    if (info->isDirectory)
        return stop(MessageId::IDS_ISDIRECTORY);
    m_pieceBase = m_request.pieceBase.empty() ? SplitPath(m_request.infoPath).name : m_request.pieceBase;
    return std::nullopt;
}

// Both folders, and the lock on the set: the same lock a division of this set takes, so that a join never
// reads pieces that are being written.
std::optional<MessageId> Recombination::openFolders()
{
    for (auto [folder, path] :
         {std::pair{&m_pieces, &m_request.piecesFolder}, std::pair{&m_destination, &m_request.destination}}) {
        if (const std::optional<RunRefusal> refused = OpenRunFolder(*path, *folder))
            return stop(refused->id, refused->detail, refused->insert);
    }
    if (const std::optional<RunRefusal> refused =
            LockRun(m_pieces, m_pieceBase, platform::RunLock::Mode::Exclusive, m_setLock))
        return stop(refused->id, refused->detail, refused->insert);
    return std::nullopt;
}

// A division's set whose info file the recovery files rebuild: the join goes by what that file says.
std::optional<MessageId> Recombination::readRebuiltInfoFile()
{
    // Pieces named as a division names them (NAME.001 ...), which a set made out from its first piece may be.
    const SetLayout& layout = m_request.layout;
    if (layout.firstNumber != 1 || layout.digits != SetLayout{}.digits || layout.suffix != PieceSuffix::Digits ||
        !layout.dotted)
        return std::nullopt;
    const std::optional<InfoFileContent> rebuilt = RebuiltInfoFile(m_pieces, m_destination, m_pieceBase, m_request.recovery);
    if (!rebuilt || rebuilt->pieceCount < 1)
        return std::nullopt;
    m_request.pieceCount = rebuilt->pieceCount;
    m_request.layout = SetLayout{}; // a division's pieces, as its info file says
    if (!m_request.targetNamed)
        m_request.targetName = rebuilt->sourceName;
    ShowMessage(m_sinks.status, MessageId::IDS_INFOREBUILT, InfoFileName(m_pieceBase));
    return std::nullopt;
}

// The joined file's name, its lock, and a target that is not there yet. Two joins into one name take turns,
// so that the second finds the first's file where the file system can only look before it renames.
std::optional<MessageId> Recombination::checkTarget()
{
    m_target = m_request.targetName.substr(0, kTargetNameRoom);
    if (m_request.pieceCount < 1)
        return stop(MessageId::IDS_NOPIECES);
    if (m_target.empty())
        return stop(MessageId::IDS_NOTARGETNAME);
    if (!IsUsableEntryName(m_target))
        return stop(MessageId::IDS_BADTARGETNAME);
    if (const std::optional<RunRefusal> refused =
            LockRun(m_destination, JoinedFileLockKey(m_target), platform::RunLock::Mode::Exclusive, m_targetLock))
        return stop(refused->id, refused->detail, refused->insert);
    if (m_destination.entry(m_target))
        return stop(MessageId::IDS_TARGETEXISTS);
    return std::nullopt;
}

// Every piece looked up (rebuilt first where the recovery files must), and the set's checksums read.
std::optional<MessageId> Recombination::lookUpPieces()
{
    std::string rebuildInsert;
    if (const std::optional<MessageId> refused = m_rebuild.prepare(
            m_pieces, m_destination, m_pieceBase, m_request.pieceCount, m_request.layout, m_request.recovery,
            rebuildInsert, m_detail))
        return stop(*refused, {}, rebuildInsert);
    if (m_rebuild.foreign())
        ShowMessage(m_sinks.status, MessageId::IDS_RECOVERYNOTSET);
    for (const std::string& piece : m_rebuild.contradicted())
        ShowMessage(m_sinks.status, MessageId::IDS_RECOVERYCONTRADICTS, piece);
    for (const StandIn& standIn : m_rebuild.standIns())
        ShowMessage(m_sinks.status, MessageId::IDS_STANDIN, StandInInsert(standIn));
    m_set = LookUpAllPieces(m_pieces, m_pieceBase, m_request.pieceCount, m_request.layout,
                            [&](const std::string& name) { return m_rebuild.info(name); });
    if (m_set.problem)
        return stopAt(*m_set.problem, m_set.problemPiece);
    std::string checksumInsert;
    if (const std::optional<MessageId> refused =
            m_check.read(m_pieces, m_pieceBase, m_request.pieceCount, m_target, checksumInsert, m_request.layout))
        return stopAt(*refused, checksumInsert);
    if (m_request.countedByPieces && !m_check.found())
        ShowMessage(m_sinks.status, MessageId::IDS_SETENDUNCHECKED,
                    PieceName(m_pieceBase, m_request.layout, m_request.pieceCount));
    if (m_check.found()) {
        // The one place a join asks for its digests: only a checksum file needs them.
        if (!m_check.algorithm().available())
            return stopAt(MessageId::IDS_NOSHA256LIBRARY, checksumInsert);
        if (const std::optional<MessageId> refused = m_check.requireEveryPiece(checksumInsert))
            return stopAt(*refused, checksumInsert);
    }
    // Refused before the joined file is begun, as a division is, where the folder cannot hold it.
    if (const std::optional<std::uint64_t> freeBytes = m_destination.freeBytes();
        freeBytes && *freeBytes < m_set.totalBytes) {
        ShowMessage(m_sinks.status, MessageId::IDS_DRIVESPACE, std::to_string(*freeBytes));
        return stop(MessageId::IDS_NOTENOUGHSPACE, {}, std::to_string(m_set.totalBytes));
    }
    return std::nullopt;
}

std::optional<MessageId> Recombination::createTarget()
{
    // A checked join reads the joined file back beside the writing.
    const auto access =
        m_check.active() ? platform::PendingFile::Access::ReadWrite : platform::PendingFile::Access::WriteOnly;
    m_output = platform::PendingFile::Create(m_destination, m_set.first.permissions, access, m_target);
    if (!m_output->isOpen())
        return stopAt(MessageId::IDS_TARGETCREATEERROR, m_target, m_output->errorCode());
    m_check.followJoinedFile(m_output->file().descriptor());
    return std::nullopt;
}

void Recombination::beginTransfer()
{
    m_sinks.total.setRange(ProgressBound(static_cast<std::uint64_t>(m_request.pieceCount)));
    m_sinks.total.setPosition(0);
    m_sinks.piece.setPosition(0);
    if (m_sinks.transfer) {
        m_sinks.transfer->transferBegun(m_set.totalBytes, m_request.pieceCount);
        m_transferBegun = true;
    }
}

// The pieces in order, each checked against its line once it is in (when the set has a checksum file).
std::optional<MessageId> Recombination::writePieces()
{
    std::uint64_t writtenBack = 0;
    for (std::int32_t n = 1; n <= m_request.pieceCount; ++n) {
        if (const std::optional<MessageId> failure = appendPiece(n))
            return failure;
        // The disk writes while the join goes on, so that the flush at the end finds little left to write.
        if (m_request.durable && m_done - writtenBack >= kWritebackStep) {
            m_output->file().startWriteback();
            writtenBack = m_done;
        }
        if (m_check.active()) {
            const std::uint64_t length = ExpectedPieceSize(m_set, n, m_request.pieceCount);
            if (const std::optional<std::string> damaged =
                    m_check.pieceAppended(n, PieceName(m_pieceBase, m_request.layout, n), m_done - length, length))
                return stopAt(MessageId::IDS_PIECEDAMAGED, *damaged);
        }
        m_sinks.total.setPosition(std::int64_t{n} + 1);
    }
    return std::nullopt;
}

// Opens piece `n`, which must still be the piece that was looked up: a regular file of the expected size.
std::optional<MessageId> Recombination::appendPiece(std::int32_t n)
{
    const std::string name = PieceName(m_pieceBase, m_request.layout, n);
    platform::File piece = m_rebuild.info(name) ? m_rebuild.open(name) : m_pieces.openForReading(name);
    if (!piece.isOpen())
        return stopAt(MessageId::IDS_PIECEREADERROR, name, piece.errorCode());
    const std::optional<FileInfo> opened = piece.status();
    if (!opened || !opened->isRegular)
        return stopAt(MessageId::IDS_PIECENOTREGULAR, name);
    const std::uint64_t length = ExpectedPieceSize(m_set, n, m_request.pieceCount);
    if (opened->size != length)
        return stopAt(MessageId::IDS_PIECESHAPE, name);
    m_sinks.status.showStatus(name);
    if (m_sinks.transfer)
        m_sinks.transfer->pieceBegun(n);
    return movePieceBytes(piece, name, length);
}

// The piece's bytes in block passes, each shown on the piece's bar.
std::optional<MessageId> Recombination::movePieceBytes(platform::File& piece, const std::string& name,
                                                       std::uint64_t length)
{
    const std::uint64_t fullBlocks = length / kBlockSize;
    m_sinks.piece.setRange(ProgressBound(fullBlocks));
    m_sinks.piece.setPosition(0);
    const auto moved = [&](std::uint64_t count) -> std::optional<MessageId> {
        if (platform::InterruptingSignal() != 0)
            return stop(MessageId::IDS_INTERRUPTED);
        if (auto failure = transferred(m_transfer.queue(piece, m_output->file(), count), name))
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
    if (const std::uint64_t rest = length % kBlockSize; rest != 0) {
        if (auto failure = moved(rest))
            return failure;
    }
    return transferred(m_transfer.flush(), name); // the piece counts as appended only once all its bytes are in
}

std::optional<MessageId> Recombination::transferred(BlockTransfer::Outcome outcome, const std::string& piece)
{
    switch (outcome.kind) {
    case BlockTransfer::Outcome::Kind::Moved:
        return std::nullopt;
    case BlockTransfer::Outcome::Kind::ReadFailed:
        return stopAt(MessageId::IDS_PIECEREADERROR, piece, outcome.error);
    case BlockTransfer::Outcome::Kind::WriteFailed:
        break;
    }
    return stop(MessageId::IDS_DISKSIZEERROR, {m_request.targetName, outcome.error});
}

// The whole joined file against its own line, once every piece's range is checked.
std::optional<MessageId> Recombination::checkJoinedFile()
{
    if (!m_check.active())
        return std::nullopt;
    if (const std::optional<std::string> damaged = m_check.finishPieces())
        return stopAt(MessageId::IDS_PIECEDAMAGED, *damaged);
    if (!m_check.joinedFileMatches(m_done))
        return stopAt(MessageId::IDS_JOINEDDAMAGED, m_target);
    return std::nullopt;
}

// Names the joined file, never replacing anything, once it is whole (and on the medium when durable).
std::optional<MessageId> Recombination::publish()
{
    platform::File& output = m_output->file();
    output.setTimes(m_set.last.times); // a target that keeps the system's times is still whole
    if (const platform::Done synced = m_request.durable ? output.syncData() : platform::Done{}; !synced)
        return stopAt(MessageId::IDS_DISKSIZEERROR, m_target, synced.error);
    switch (m_output->publishWithoutReplacing(m_target)) {
    case platform::PendingFile::Publication::Published:
        break;
    case platform::PendingFile::Publication::NameTaken:
        return stopAt(MessageId::IDS_TARGETEXISTS, m_target, EEXIST);
    case platform::PendingFile::Publication::Refused: // only a replacing publication refuses
    case platform::PendingFile::Publication::Failed:
        return stopAt(MessageId::IDS_TARGETCREATEERROR, m_target, m_output->errorCode());
    }
    m_published = true;
    if (const platform::Done closed = output.close(); !closed)
        return stopAt(MessageId::IDS_DISKSIZEERROR, m_target, closed.error);
    if (const platform::Done synced = m_request.durable ? m_destination.sync() : platform::Done{}; !synced)
        return stopAt(MessageId::IDS_DISKSIZEERROR, m_target, synced.error);
    m_published = false; // named and durable: the run's file now
    return std::nullopt;
}

MessageId Recombination::finish()
{
    if (m_sinks.transfer)
        m_sinks.transfer->transferEnded();
    if (m_rebuild.rebuiltCount() > 0) { // the run finished; its text also says what it rebuilt
        ShowMessage(m_sinks.status, MessageId::IDS_FINISHEDREBUILT, std::to_string(m_rebuild.rebuiltCount()));
        return MessageId::IDS_FINISHED;
    }
    return ShowMessage(m_sinks.status, MessageId::IDS_FINISHED);
}

} // namespace

MessageId Recombine(const RecombinationRequest& request, const DisplaySinks& sinks, FailureDetail* detail)
{
    return Recombination(request, sinks, detail).run();
}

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
