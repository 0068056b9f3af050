#include "division.h"

#include <algorithm>
#include <cerrno>
#include <limits>

#include "block_transfer.h"
#include "piece_writers.h"
#include "platform/file_system.h"
#include "platform/folder.h"
#include "platform/interruption.h"
#include "platform/pending_file.h"
#include "platform/run_lock.h"
#include "set_checksums.h"
#include "set_publisher.h"
#include "source_guard.h"
#include "split_path.h"
#include "split_set_files.h"

namespace pelk {
namespace {

using platform::FileInfo;

// Line 1 of an info file is read back with room for this many bytes of name (and its line feed).
constexpr std::size_t kLongestSourceName = 253;

bool SameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// True when the open source is no longer what was looked up at the start: written, truncated or replaced.
bool Changed(const FileInfo& before, const platform::File& source)
{
    const std::optional<FileInfo> now = source.status();
    return !now || !now->isSameFileAs(before) || now->size != before.size ||
           !SameTime(now->times.lastWrite, before.times.lastWrite) || !SameTime(now->changeTime, before.changeTime);
}

// Whether the folder's file system creates files without a name: writers ahead of the run must not leave a
// hidden name each behind when the process is killed.
bool WritesUnnamedFiles(const platform::Folder& folder)
{
    const platform::PendingFile probe = platform::PendingFile::Create(folder, 0600);
    return probe.isOpen() && probe.way() == platform::PendingFile::Way::Unnamed;
}

// One run: what it was asked, where it writes, and how it reports.
class Division {
public:
    Division(const DivisionRequest& request, const DisplaySinks& sinks, FailureDetail* detail)
        : m_request(request)
        , m_sinks(sinks)
        , m_detail(detail)
    {
    }

    MessageId run();

private:
    MessageId show(MessageId id) { return ShowMessage(m_sinks.status, id); }
    MessageId show(MessageId id, std::uint64_t insert)
    {
        return ShowMessage(m_sinks.status, id, std::to_string(insert));
    }
    // Ends the run with `id`, recording the file concerned and the system's error for the caller.
    MessageId fail(MessageId id, const std::string& file, int error)
    {
        if (m_detail)
            *m_detail = {file, error};
        if (m_sinks.transfer && m_transferBegun)
            m_sinks.transfer->transferEnded();
        return show(id);
    }
    MessageId failPublication(SetPublisher& publisher, SetPublisher::Result result);

    std::optional<MessageId> checkNames();
    std::optional<std::string> removeStaleSetFiles();
    std::optional<MessageId> writePiece(platform::File& input, std::int64_t n, const std::string& name,
                                        std::uint64_t length, SetPublisher& publisher);
    std::optional<MessageId> failed(PieceWriters::Progress progress, const std::string& name);
    std::optional<MessageId> writeTextFile(const std::string& name, const std::string& text, SetPublisher& publisher);

    const DivisionRequest& m_request;
    const DisplaySinks& m_sinks;
    FailureDetail* m_detail;
    FileInfo m_source;
    std::int64_t m_pieceCount = 0;
    platform::Folder m_folder;
    BlockTransfer m_transfer;
    std::uint64_t m_done = 0;
    bool m_transferBegun = false;
    std::unique_ptr<ChecksumWriter> m_checksums;
    std::unique_ptr<PieceWriters> m_writers; // empty: the pieces are written on this thread
    std::vector<std::int64_t> m_takenPieces; // numbers whose names an entry held when the run began, ascending
};

std::optional<MessageId> Division::checkNames()
{
    const std::string sourceName = SplitPath(m_request.sourcePath).nameWithExtension();
    if (BreaksInfoFile(sourceName))
        return show(MessageId::IDS_NAMEBREAKSINFO);
    if (m_request.makeBatch && (BreaksJoinBatch(sourceName) || BreaksJoinBatch(m_request.baseName)))
        return show(MessageId::IDS_NAMEBREAKSBATCH);
    // The set must be joinable again: the info file's line 1 read back whole, every name within the
    // folder's limit (the last piece's name is the longest).
    const std::size_t longest = m_folder.longestName();
    if (sourceName.size() > kLongestSourceName || InfoFileName(m_request.baseName).size() > longest ||
        MakePieceName(m_request.baseName, m_pieceCount).size() > longest)
        return show(MessageId::IDS_NAMETOOLONG);
    return std::nullopt;
}

// Removes the info file, the checksum file and (when one is written) the batch file of the base name, so
// that none of them ever describes pieces of two runs. The name of one that is there and stays, if any.
std::optional<std::string> Division::removeStaleSetFiles()
{
    bool removed = false;
    // A checksum file describes the pieces as surely as the info file: a stale one would refuse the join.
    for (const std::string& name :
         {InfoFileName(m_request.baseName), ChecksumFileName(m_request.baseName), JoinBatchName(m_request.baseName)}) {
        if (name == JoinBatchName(m_request.baseName) && !m_request.makeBatch)
            continue;
        const std::optional<FileInfo> entry = m_folder.entry(name);
        if (!entry || entry->isDirectory) // a directory is no info file; publishing over it fails later
            continue;
        if (!m_folder.remove(name))
            return name;
        removed = true;
    }
    // Recovery files of the base name describe other pieces: a join would find every piece damaged.
    std::vector<std::string> recoveryFiles;
    m_folder.list([&](std::string_view name) {
        if (IsSetRecoveryFile(m_request.baseName, name))
            recoveryFiles.emplace_back(name);
    });
    for (const std::string& name : recoveryFiles) {
        if (!m_folder.remove(name))
            return name;
        removed = true;
    }
    // The removal must reach the medium before any new piece does.
    if (removed && m_request.durable && !m_folder.sync())
        return m_request.destination;
    return std::nullopt;
}

MessageId Division::failPublication(SetPublisher& publisher, SetPublisher::Result result)
{
    const FailureDetail& failure = publisher.failure();
    if (result == SetPublisher::Result::Refused)
        return fail(MessageId::IDS_SOURCEINSET, failure.file, 0);
    return fail(MessageId::IDS_DIVIDEERROR, failure.file, failure.error);
}

// The message that ends the run when a writer's piece ended in a fault; empty while it goes well.
std::optional<MessageId> Division::failed(PieceWriters::Progress progress, const std::string& name)
{
    switch (progress.state) {
    case PieceWriters::State::Writing:
    case PieceWriters::State::Written:
        return std::nullopt;
    case PieceWriters::State::ReadFailed:
        return fail(MessageId::IDS_DIVIDEERROR, m_request.sourcePath, progress.error);
    case PieceWriters::State::Interrupted:
        return fail(MessageId::IDS_INTERRUPTED, name, 0);
    case PieceWriters::State::CreateFailed:
    case PieceWriters::State::WriteFailed:
        break;
    }
    return fail(MessageId::IDS_DIVIDEERROR, name, progress.error);
}

// Writes piece `n` of `length` bytes from the source in block passes, here or through the writers, and
// hands it to the publisher. The passes the run reports are the same either way.
std::optional<MessageId> Division::writePiece(platform::File& input, std::int64_t n, const std::string& name,
                                              std::uint64_t length, SetPublisher& publisher)
{
    // Nothing can be published over a directory: say so before the piece is written, not after. Only a name
    // taken when the run began needs the look-up; one taken since fails at its publication.
    if (std::binary_search(m_takenPieces.begin(), m_takenPieces.end(), n)) {
        if (const std::optional<FileInfo> entry = m_folder.entry(name); entry && entry->isDirectory)
            return fail(MessageId::IDS_DIVIDEERROR, name, EISDIR);
    }
    platform::PendingFile piece;
    if (m_writers) {
        // A piece whose file could not be made fails before it is shown, as on one thread; other faults are
        // reported once its passes are shown, where one thread's queue reports them.
        if (const PieceWriters::Progress begun = m_writers->waitFor(n, 1);
            begun.state == PieceWriters::State::CreateFailed)
            return failed(begun, name);
    } else {
        piece = platform::PendingFile::Create(m_folder, m_source.permissions);
        if (!piece.isOpen())
            return fail(MessageId::IDS_DIVIDEERROR, name, piece.errorCode());
    }
    m_sinks.status.showStatus(name);
    if (m_sinks.transfer)
        m_sinks.transfer->pieceBegun(n);
    // Digested from the source beside the copy: the piece holds exactly these bytes once it is written.
    if (m_checksums && !m_checksums->addPiece(name, m_done, length))
        return fail(MessageId::IDS_DIVIDEERROR, m_request.sourcePath, errno);

    const std::uint64_t fullBlocks = length / kBlockSize;
    m_sinks.piece.setRange(ProgressBound(fullBlocks));
    const auto transferred = [&](BlockTransfer::Outcome outcome) -> std::optional<MessageId> {
        if (outcome == BlockTransfer::Outcome::Moved)
            return std::nullopt;
        const bool reading = outcome == BlockTransfer::Outcome::ReadFailed;
        return fail(MessageId::IDS_DIVIDEERROR, reading ? m_request.sourcePath : name, errno);
    };
    std::uint64_t inPiece = 0;
    for (std::uint64_t pass = 0; pass <= fullBlocks; ++pass) {
        if (platform::InterruptingSignal() != 0)
            return fail(MessageId::IDS_INTERRUPTED, name, 0);
        m_sinks.piece.setPosition(static_cast<std::int64_t>(pass));
        const std::uint64_t count = std::min<std::uint64_t>(length - kBlockSize * pass, kBlockSize);
        if (count == 0)
            continue;
        if (m_writers)
            m_writers->waitFor(n, inPiece + count); // bytes behind the display, or the piece has ended
        else if (auto failure = transferred(m_transfer.queue(input, piece.file(), count)))
            return failure;
        inPiece += count;
        m_done += count;
        if (m_sinks.transfer)
            m_sinks.transfer->bytesMoved(m_done);
    }
    if (m_writers) {
        // Asking for a byte beyond the piece waits for its end: written, times set.
        if (auto failure = failed(m_writers->waitFor(n, length + 1), name))
            return failure;
        piece = m_writers->take(n);
    } else {
        if (auto failure = transferred(m_transfer.flush()))
            return failure;
        piece.file().setTimes(m_source.times); // a piece that keeps the system's times is still a sound piece
    }
    if (const SetPublisher::Result result = publisher.add(std::move(piece), name, length);
        result != SetPublisher::Result::Published)
        return failPublication(publisher, result);
    return std::nullopt;
}

std::optional<MessageId> Division::writeTextFile(const std::string& name, const std::string& text,
                                                 SetPublisher& publisher)
{
    platform::PendingFile file = platform::PendingFile::Create(m_folder, m_source.permissions);
    if (!file.isOpen())
        return fail(MessageId::IDS_DIVIDEERROR, name, file.errorCode());
    if (file.file().writeFully(text.data(), text.size()) != text.size())
        return fail(MessageId::IDS_DIVIDEERROR, name, errno);
    if (const SetPublisher::Result result = publisher.add(std::move(file), name, text.size());
        result != SetPublisher::Result::Published)
        return failPublication(publisher, result);
    return std::nullopt;
}

MessageId Division::run()
{
    const DivisionRequest& request = m_request;
    m_sinks.status.showStatus({});
    if (request.sourcePath.empty())
        return show(MessageId::IDS_NOFILENAME);

    const std::optional<FileInfo> found = platform::LookUpWithoutPrompts(request.sourcePath);
    if (!found)
        return show(MessageId::IDS_NOFILE);
    if (found->isDirectory)
        return show(MessageId::IDS_ISDIRECTORY);
    m_source = *found;
    if (request.sourceBelow4GiB && (m_source.size >> 32) != 0)
        return show(MessageId::IDS_TOOLARGE);
    if (request.pieceSize == 0)
        return show(MessageId::IDS_ZEROSIZE);
    if (m_source.size == 0 || (request.sourceAtLeastPieceSize && m_source.size < request.pieceSize))
        return show(MessageId::IDS_SMALLERTHANSIZE, m_source.size);
    const std::uint64_t pieceCount = (m_source.size + request.pieceSize - 1) / request.pieceSize;
    if (pieceCount > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
        return show(MessageId::IDS_TOOMANYPIECES);
    m_pieceCount = static_cast<std::int64_t>(pieceCount);

    m_folder = platform::Folder::Open(request.destination);
    if (!m_folder.isOpen()) {
        if (m_detail)
            *m_detail = {request.destination, m_folder.errorCode()};
        return show(MessageId::IDS_FOLDERERROR);
    }
    if (const std::optional<MessageId> refused = checkNames())
        return *refused;
    // Held until the run returns: a second run on this set refuses at once instead of mixing pieces.
    const platform::RunLock lock = platform::RunLock::Acquire(m_folder, request.baseName);
    if (lock.state() == platform::RunLock::State::Busy)
        return show(MessageId::IDS_SETBUSY);
    if (SplitSetWouldOverwrite(m_folder, m_source, request.baseName, m_pieceCount, request.makeBatch, &m_takenPieces))
        return show(MessageId::IDS_SOURCEINSET);

    std::optional<DivisionRecovery> recoveryFiles;
    if (request.recovery.piecesOf(m_pieceCount) > 0) {
        recoveryFiles.emplace(request.baseName, m_source.size, request.pieceSize, m_pieceCount, request.recovery);
        if (const std::optional<MessageId> refused = recoveryFiles->refusal())
            return show(*refused, static_cast<std::uint64_t>(m_pieceCount));
    }

    const std::optional<std::uint64_t> freeBytes = m_folder.freeBytes();
    if (!freeBytes)
        return show(MessageId::IDS_NOSPACEINFO);
    show(MessageId::IDS_DRIVESPACE, *freeBytes);
    const std::uint64_t needed = m_source.size + (recoveryFiles ? recoveryFiles->bytes() : 0);
    if (*freeBytes < needed)
        return show(MessageId::IDS_NOTENOUGHSPACE, needed);

    platform::File input = platform::File::OpenForReading(request.sourcePath);
    if (!input.isOpen())
        return fail(MessageId::IDS_OPENERROR, request.sourcePath, input.errorCode());
    // Checked by descriptor: what was opened is what was looked up, and a file whose size is its content.
    if (const std::optional<FileInfo> opened = input.status(); !opened || !opened->isRegular)
        return fail(MessageId::IDS_NOTREGULAR, request.sourcePath, 0);
    if (Changed(m_source, input))
        return fail(MessageId::IDS_SOURCECHANGED, request.sourcePath, 0);
    if (const std::optional<std::string> stays = removeStaleSetFiles())
        return fail(MessageId::IDS_DIVIDEERROR, *stays, errno);
    // The recovery files are made from the source beside the pieces; the run waits for them before it
    // closes the source, however it ends.
    struct FinishedBeforeSourceCloses {
        std::optional<DivisionRecovery>& files;
        ~FinishedBeforeSourceCloses()
        {
            if (files)
                files->finish();
        }
    } recoveryGuard{recoveryFiles};
    if (recoveryFiles)
        recoveryFiles->start(m_folder, input, m_source.permissions);

    if (request.checksum) {
        m_checksums = std::make_unique<ChecksumWriter>(m_folder, input, m_source.size, m_source.permissions);
        if (!m_checksums->isOpen())
            return fail(MessageId::IDS_DIVIDEERROR, ChecksumFileName(request.baseName), errno);
    }
    SetPublisher publisher(m_folder, request.durable,
                           [this](const std::string& name) { return !IsSourceEntry(m_folder, m_source, name); });
    m_sinks.total.setRange(ProgressBound(m_source.size / request.pieceSize + 1));
    m_sinks.total.setPosition(0);
    if (m_sinks.transfer) {
        m_sinks.transfer->transferBegun(m_source.size, m_pieceCount);
        m_transferBegun = true;
    }
    if (const unsigned workers = request.workers != 0 ? request.workers : PieceWriters::WorkerCount(request.pieceSize);
        workers > 1 && WritesUnnamedFiles(m_folder)) {
        const PieceWriters::Layout layout{m_source.size, request.pieceSize, m_pieceCount, m_source.permissions,
                                          m_source.times};
        m_writers = std::make_unique<PieceWriters>(m_folder, input, layout, workers);
    }
    const auto endOfRun = [&](MessageId id) {
        m_writers.reset(); // workers ahead of the failing piece stop, and what they wrote goes with them
        // Pieces complete before the failure keep their names, as they would have without the batching.
        publisher.finish();
        return id;
    };
    for (std::int64_t n = 1; n <= m_pieceCount; ++n) {
        const std::string name = MakePieceName(request.baseName, n);
        const std::uint64_t length = std::min(request.pieceSize, m_source.size - m_done);
        if (const std::optional<MessageId> failure = writePiece(input, n, name, length, publisher))
            return endOfRun(*failure);
        m_sinks.total.setPosition(n + 1);
    }
    std::optional<platform::PendingFile> checksums;
    if (m_checksums) {
        checksums = m_checksums->finish(SplitPath(request.sourcePath).nameWithExtension());
        if (!checksums)
            return endOfRun(fail(MessageId::IDS_DIVIDEERROR, ChecksumFileName(request.baseName), errno));
    }
    std::optional<DivisionRecovery::Made> recoveryMade;
    if (recoveryFiles) {
        recoveryMade = recoveryFiles->finish();
        if (recoveryMade->failure && Changed(m_source, input)) // a source cut short fails its reads too
            return endOfRun(fail(MessageId::IDS_SOURCECHANGED, request.sourcePath, 0));
        if (recoveryMade->failure) {
            if (m_detail)
                *m_detail = recoveryMade->detail;
            return endOfRun(show(*recoveryMade->failure));
        }
    }
    if (Changed(m_source, input)) // the pieces held back are not published: they may mix two versions
        return fail(MessageId::IDS_SOURCECHANGED, request.sourcePath, 0);
    m_checksums.reset();
    input.close();

    // The batch and checksum files go with the last pieces' flush; the info file comes after it.
    const auto count = static_cast<std::int32_t>(m_pieceCount);
    if (request.makeBatch) {
        const std::string sourceName = SplitPath(request.sourcePath).nameWithExtension();
        if (auto failure = writeTextFile(JoinBatchName(request.baseName),
                                         JoinBatchText(request.baseName, sourceName, count), publisher))
            return endOfRun(*failure);
    }
    if (checksums) {
        const std::uint64_t size = checksums->file().length().value_or(0);
        if (const SetPublisher::Result result =
                publisher.add(std::move(*checksums), ChecksumFileName(request.baseName), size);
            result != SetPublisher::Result::Published)
            return failPublication(publisher, result);
    }
    if (recoveryMade) { // the volumes, then the index that names them
        for (auto& [name, file] : recoveryMade->files) {
            m_sinks.status.showStatus(name);
            const std::uint64_t size = file.file().length().value_or(0);
            if (const SetPublisher::Result result = publisher.add(std::move(file), name, size);
                result != SetPublisher::Result::Published)
                return failPublication(publisher, result);
        }
    }
    // The info file comes last: once it is there, everything it describes is.
    if (const SetPublisher::Result result = publisher.flush(); result != SetPublisher::Result::Published)
        return failPublication(publisher, result);
    std::optional<MessageId> failure =
        writeTextFile(InfoFileName(request.baseName), InfoFileText(request.sourcePath, count), publisher);
    if (!failure) {
        if (const SetPublisher::Result result = publisher.finish(); result != SetPublisher::Result::Published)
            failure = failPublication(publisher, result);
    }
    if (failure) {
        // A batch or checksum file describes only what its info file does.
        if (request.makeBatch)
            m_folder.remove(JoinBatchName(request.baseName));
        if (request.checksum)
            m_folder.remove(ChecksumFileName(request.baseName));
        if (recoveryMade) {
            for (const auto& made : recoveryMade->files)
                m_folder.remove(made.first);
        }
        return *failure;
    }
    if (m_sinks.transfer)
        m_sinks.transfer->transferEnded();
    return show(MessageId::IDS_FINISHED);
}

} // namespace

MessageId Divide(const DivisionRequest& request, const DisplaySinks& sinks, FailureDetail* detail)
{
    return Division(request, sinks, detail).run();
}

MessageId Divide(const std::string& sourcePath, const std::string& baseName, std::uint32_t pieceSize, bool makeBatch,
                 const DisplaySinks& sinks)
{
    DivisionRequest request;
    request.sourcePath = sourcePath;
    request.baseName = baseName;
    request.pieceSize = pieceSize;
    request.makeBatch = makeBatch;
    return Divide(request, sinks);
}

} // namespace pelk
