#include "engine/divide/division.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <variant>

#include "engine/write/block_transfer.h"
#include "engine/divide/division_plan.h"
#include "engine/write/piece_writers.h"
#include "platform/file_system.h"
#include "platform/folder.h"
#include "platform/interruption.h"
#include "platform/pending_file.h"
#include "platform/run_lock.h"
#include "engine/publish/run_folder.h"
#include "engine/checksums/set_checksums.h"
#include "engine/publish/set_publisher.h"
#include "engine/set/source_guard.h"
#include "engine/set/split_path.h"
#include "engine/set/split_set_files.h"
#include "engine/write/staging_folder.h"

namespace pelk {
namespace {

using platform::FileInfo;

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

// One run: what it was asked, what it holds while it goes, and how it reports. Every way out of a run that
// does not finish is stop(), which undoes what the run made.
class Division {
public:
    Division(const DivisionRequest& request, const DisplaySinks& sinks, FailureDetail* detail)
        : m_request(request)
        , m_sinks(sinks)
        , m_detail(detail)
        , m_sourceName(SplitPath(request.sourcePath).nameWithExtension())
    {
    }

    // The recovery files' threads read the source: they end before it is closed, however the run ends.
    ~Division() { endRecovery(); }
    Division(const Division&) = delete;
    Division& operator=(const Division&) = delete;

    MessageId run();

private:
    void endRecovery()
    {
        if (m_recovery)
            m_recovery->finish();
        m_recoveryMade.reset();
        m_recovery.reset();
    }
    std::optional<MessageId> checkSource();
    std::optional<MessageId> openSet();
    std::optional<MessageId> openSource();
    void beginTransfer();
    std::optional<MessageId> writePieces();
    std::optional<MessageId> writePiece(std::int64_t n, const std::string& name, std::uint64_t length);
    std::optional<MessageId> movePieceBytes(std::int64_t n, const std::string& name, std::uint64_t length);
    MessageId stop(const PieceWriter::Fault& fault, const std::string& name);
    std::optional<MessageId> writeSetFiles();
    std::optional<MessageId> writeTextFile(const std::string& name, const std::string& text, bool nameTaken);
    std::optional<MessageId> handOver(platform::PendingFile file, const std::string& name, std::uint64_t size,
                                      bool nameTaken);
    std::optional<MessageId> publish();
    std::string checksumFileName() const { return ChecksumFileName(m_request.baseName, *m_request.checksumAlgorithm); }
    MessageId finish();

    MessageId stop(MessageId id, const FailureDetail& detail = {}, const std::string& insert = {});
    MessageId stop(const Publication& publication);
    MessageId show(MessageId id, std::uint64_t insert)
    {
        return ShowMessage(m_sinks.status, id, std::to_string(insert));
    }

    const DivisionRequest& m_request;
    const DisplaySinks& m_sinks;
    FailureDetail* m_detail;
    const std::string m_sourceName;
    FileInfo m_source;
    std::int64_t m_pieceCount = 0;
    std::uint64_t m_done = 0;
    bool m_transferBegun = false;
    DivisionPlan m_plan;
    // In the order they are made; stop() and the destructor undo them in the reverse one.
    platform::Folder m_folder;
    platform::RunLock m_lock;
    StagingFolder m_staging;
    platform::File m_input;
    std::unique_ptr<ChecksumWriter> m_checksums;
    std::optional<platform::PendingFile> m_checksumFile;
    std::optional<DivisionRecovery> m_recovery; // made from the source beside the pieces
    std::optional<DivisionRecovery::Made> m_recoveryMade;
    std::unique_ptr<SetPublisher> m_publisher;
    std::unique_ptr<PieceWriter> m_writer;
};

MessageId Division::run()
{
    m_sinks.status.showStatus({});
    for (const auto step : {&Division::checkSource, &Division::openSet, &Division::openSource}) {
        if (const std::optional<MessageId> refused = (this->*step)())
            return *refused;
    }
    beginTransfer();
    for (const auto step : {&Division::writePieces, &Division::writeSetFiles, &Division::publish}) {
        if (const std::optional<MessageId> failure = (this->*step)())
            return *failure;
    }
    return finish();
}

// The one way out of a run that does not finish: what it wrote goes, the folder keeps what it held.
MessageId Division::stop(MessageId id, const FailureDetail& detail, const std::string& insert)
{
    m_writer.reset(); // workers ahead of the failing piece stop, and what they wrote goes with them
    m_publisher.reset();
    m_checksumFile.reset();
    m_checksums.reset();
    endRecovery();
    m_input.close();
    m_staging.remove();
    if (m_detail && (!detail.file.empty() || detail.error != 0))
        *m_detail = detail;
    if (m_sinks.transfer && m_transferBegun)
        m_sinks.transfer->transferEnded();
    return ShowMessage(m_sinks.status, id, insert);
}

MessageId Division::stop(const Publication& publication)
{
    if (publication.state == Publication::State::Refused)
        return stop(MessageId::IDS_SOURCEINSET, publication.failure);
    return stop(MessageId::IDS_DIVIDEERROR, publication.failure);
}

// The source and the sizes: refusals that need nothing but a look-up.
std::optional<MessageId> Division::checkSource()
{
    if (m_request.sourcePath.empty())
        return stop(MessageId::IDS_NOFILENAME);
    const std::optional<FileInfo> found = platform::LookUpWithoutPrompts(m_request.sourcePath);
    if (!found)
        return stop(MessageId::IDS_NOFILE);
    if (found->isDirectory)
        return stop(MessageId::IDS_ISDIRECTORY);
    // Never opened: a FIFO or a device could wait for ever, and no size tells what they hold.
    if (!found->isRegular)
        return stop(MessageId::IDS_NOTREGULAR, {m_request.sourcePath, 0});
    if (EntryNameHoldsBackslash(m_request.sourcePath))
        return stop(MessageId::IDS_NAMEHOLDSBACKSLASH, {m_request.sourcePath, 0});
    m_source = *found;
    if (m_request.sourceBelow4GiB && (m_source.size >> 32) != 0)
        return stop(MessageId::IDS_TOOLARGE);
    if (m_request.pieceSize == 0)
        return stop(MessageId::IDS_ZEROSIZE);
    if (m_source.size == 0 || (m_request.sourceAtLeastPieceSize && m_source.size < m_request.pieceSize))
        return stop(MessageId::IDS_SMALLERTHANSIZE, {}, std::to_string(m_source.size));
    const std::uint64_t pieceCount = (m_source.size + m_request.pieceSize - 1) / m_request.pieceSize;
    if (pieceCount > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
        return stop(MessageId::IDS_TOOMANYPIECES);
    m_pieceCount = static_cast<std::int64_t>(pieceCount);
    if (m_request.checksum && !m_request.checksumAlgorithm->available())
        return stop(MessageId::IDS_NOSHA256LIBRARY);
    return std::nullopt;
}

// The destination, what the set will write and remove there, the lock on it and the room it needs:
// everything that can refuse the run before its first piece.
std::optional<MessageId> Division::openSet()
{
    // The lock is held until the run returns: a second run on this set refuses at once instead of mixing
    // pieces.
    if (const std::optional<RunRefusal> refused = OpenSetFolder(m_request.destination, m_request.baseName,
                                                                platform::RunLock::Mode::Exclusive, m_folder, m_lock))
        return stop(refused->id, refused->detail, refused->insert);
    const DivisionPlanRequest planned{m_source,       m_sourceName,        m_request.baseName,
                                      m_pieceCount,   m_request.makeBatch, m_request.checksum,
                                      m_request.replaceOtherSet, m_request.checksumAlgorithm};
    std::variant<DivisionPlan, DivisionRefusal> plan = PlanDivision(m_folder, planned);
    if (const auto* refusal = std::get_if<DivisionRefusal>(&plan))
        return stop(refusal->id, refusal->detail, refusal->insert);
    m_plan = std::move(std::get<DivisionPlan>(plan));
    if (m_request.recovery.piecesOf(m_pieceCount) > 0) {
        m_recovery.emplace(m_request.baseName, m_source.size, m_request.pieceSize, m_pieceCount, m_request.recovery);
        if (const std::optional<MessageId> refused = m_recovery->refusal())
            return stop(*refused, {}, std::to_string(m_pieceCount));
    }

    const std::uint64_t needed = m_source.size + (m_recovery ? m_recovery->bytes() : 0);
    // Measured once what killed runs left here is settled (OpenSetFolder): their room is this run's.
    const std::optional<std::uint64_t> freeBytes = m_folder.freeBytes();
    if (!freeBytes)
        return stop(MessageId::IDS_NOSPACEINFO);
    show(MessageId::IDS_DRIVESPACE, *freeBytes);
    if (*freeBytes < needed)
        return stop(MessageId::IDS_NOTENOUGHSPACE, {}, std::to_string(needed));
    // Also the proof that the destination takes new entries.
    m_staging = StagingFolder::Prepare(m_folder, m_request.baseName);
    if (!m_staging.isOpen())
        return stop(MessageId::IDS_DIVIDEERROR, {m_request.destination, m_staging.errorCode()});
    return std::nullopt;
}

std::optional<MessageId> Division::openSource()
{
    m_input = platform::File::OpenForReading(m_request.sourcePath);
    if (!m_input.isOpen())
        return stop(MessageId::IDS_OPENERROR, {m_request.sourcePath, m_input.errorCode()});
    // Checked by descriptor: what was opened is what was looked up, and a file whose size is its content.
    if (const std::optional<FileInfo> opened = m_input.status(); !opened || !opened->isRegular)
        return stop(MessageId::IDS_NOTREGULAR, {m_request.sourcePath, 0});
    if (Changed(m_source, m_input))
        return stop(MessageId::IDS_SOURCECHANGED, {m_request.sourcePath, 0});
    if (m_request.checksum) {
        m_checksums =
            std::make_unique<ChecksumWriter>(m_staging.folder(), m_input, m_source.size, m_source.permissions,
                                             *m_request.checksumAlgorithm);
        if (!m_checksums->isOpen())
            return stop(MessageId::IDS_DIVIDEERROR, {checksumFileName(), m_checksums->errorCode()});
    }
    if (m_recovery)
        m_recovery->start(m_staging.folder(), m_input, m_source.permissions);
    const auto setFiles = static_cast<std::size_t>(m_pieceCount) + 3; // the batch, checksum and info files
    m_publisher = std::make_unique<SetPublisher>(
        m_folder, m_staging, m_request.durable, [this](const FileInfo& entry) { return !entry.isSameFileAs(m_source); },
        setFiles, m_request.baseName);
    return std::nullopt;
}

void Division::beginTransfer()
{
    m_sinks.total.setRange(ProgressBound(m_source.size / m_request.pieceSize + 1));
    m_sinks.total.setPosition(0);
    if (m_sinks.transfer) {
        m_sinks.transfer->transferBegun(m_source.size, m_pieceCount);
        m_transferBegun = true;
    }
    const unsigned workers = m_request.workers != 0 ? m_request.workers : PieceWriterCount(m_request.pieceSize);
    const PieceWriter::Layout layout{m_source.size,         m_request.pieceSize, m_pieceCount,
                                     m_source.permissions, m_source.times,      m_publisher->unnamedPieces()};
    if (workers > 1)
        m_staging.makeWriterFolders(workers);
    m_writer = MakePieceWriter(m_staging, m_input, layout, workers);
}

std::optional<MessageId> Division::writePieces()
{
    for (std::int64_t n = 1; n <= m_pieceCount; ++n) {
        const std::uint64_t length = std::min(m_request.pieceSize, m_source.size - m_done);
        if (const std::optional<MessageId> failure = writePiece(n, MakePieceName(m_request.baseName, n), length))
            return failure;
        m_sinks.total.setPosition(n + 1);
    }
    m_writer.reset();
    if (m_checksums) {
        m_checksumFile = m_checksums->finish(m_sourceName);
        if (!m_checksumFile)
            return stop(MessageId::IDS_DIVIDEERROR, {checksumFileName(), m_checksums->errorCode()});
        m_checksums.reset();
    }
    if (m_recovery) {
        m_recoveryMade = m_recovery->finish();
        if (m_recoveryMade->failure && Changed(m_source, m_input)) // a source cut short fails its reads too
            return stop(MessageId::IDS_SOURCECHANGED, {m_request.sourcePath, 0});
        if (m_recoveryMade->failure) { // copied: stop() lets go of what the recovery made first
            const MessageId failure = *m_recoveryMade->failure;
            const FailureDetail detail = m_recoveryMade->detail;
            return stop(failure, detail);
        }
    }
    if (Changed(m_source, m_input)) // the pieces staged are never published: they may mix two versions
        return stop(MessageId::IDS_SOURCECHANGED, {m_request.sourcePath, 0});
    m_input.close();
    return std::nullopt;
}

// The message that ends the run at a piece that did not end written.
MessageId Division::stop(const PieceWriter::Fault& fault, const std::string& name)
{
    switch (fault.kind) {
    case PieceWriter::Fault::Kind::ReadFailed:
        return stop(MessageId::IDS_DIVIDEERROR, {m_request.sourcePath, fault.error});
    case PieceWriter::Fault::Kind::Interrupted:
        return stop(MessageId::IDS_INTERRUPTED, {name, 0});
    case PieceWriter::Fault::Kind::CreateFailed:
    case PieceWriter::Fault::Kind::WriteFailed:
        break;
    }
    return stop(MessageId::IDS_DIVIDEERROR, {name, fault.error});
}

// Writes piece `n` of `length` bytes from the source and hands it to the publisher.
std::optional<MessageId> Division::writePiece(std::int64_t n, const std::string& name, std::uint64_t length)
{
    if (const std::optional<PieceWriter::Fault> fault = m_writer->begin(n))
        return stop(*fault, name);
    m_sinks.status.showStatus(name);
    if (m_sinks.transfer)
        m_sinks.transfer->pieceBegun(n);
    // Digested from the source beside the copy: the piece holds exactly these bytes once it is written.
    if (m_checksums && !m_checksums->addPiece(name, m_done, length)) {
        // An earlier piece's line is written as its digest comes in: a full disk can stop the checksum file here.
        const std::string failed =
            m_checksums->writeFailed() ? checksumFileName() : m_request.sourcePath;
        return stop(MessageId::IDS_DIVIDEERROR, {failed, m_checksums->errorCode()});
    }
    if (const std::optional<MessageId> failure = movePieceBytes(n, name, length))
        return failure;
    PieceWriter::Written written = m_writer->end(n);
    if (written.fault)
        return stop(*written.fault, name);
    const bool taken = std::binary_search(m_plan.takenPieces.begin(), m_plan.takenPieces.end(), n);
    if (const Publication handed = m_publisher->addPiece(std::move(written.file), n, length, taken); !handed.done())
        return stop(handed);
    return std::nullopt;
}

// The piece's bytes in block passes, each shown on the piece's bar.
std::optional<MessageId> Division::movePieceBytes(std::int64_t n, const std::string& name, std::uint64_t length)
{
    const std::uint64_t fullBlocks = length / kBlockSize;
    m_sinks.piece.setRange(ProgressBound(fullBlocks));
    std::uint64_t inPiece = 0;
    for (std::uint64_t pass = 0; pass <= fullBlocks; ++pass) {
        if (platform::InterruptingSignal() != 0)
            return stop(MessageId::IDS_INTERRUPTED, {name, 0});
        m_sinks.piece.setPosition(static_cast<std::int64_t>(pass));
        const std::uint64_t count = std::min<std::uint64_t>(length - kBlockSize * pass, kBlockSize);
        if (count == 0)
            continue;
        if (const std::optional<PieceWriter::Fault> fault = m_writer->reach(n, inPiece + count))
            return stop(*fault, name);
        inPiece += count;
        m_done += count;
        if (m_sinks.transfer)
            m_sinks.transfer->bytesMoved(m_done);
    }
    return std::nullopt;
}

std::optional<MessageId> Division::handOver(platform::PendingFile file, const std::string& name, std::uint64_t size,
                                            bool nameTaken)
{
    if (const Publication handed = m_publisher->add(std::move(file), name, size, nameTaken); !handed.done())
        return stop(handed);
    return std::nullopt;
}

std::optional<MessageId> Division::writeTextFile(const std::string& name, const std::string& text, bool nameTaken)
{
    platform::PendingFile file =
        platform::PendingFile::Create(m_staging.folder(), platform::WithoutExecute(m_source.permissions));
    if (!file.isOpen())
        return stop(MessageId::IDS_DIVIDEERROR, {name, file.errorCode()});
    if (const platform::Moved written = file.file().writeFully(text.data(), text.size()); written.bytes != text.size())
        return stop(MessageId::IDS_DIVIDEERROR, {name, written.error});
    return handOver(std::move(file), name, text.size(), nameTaken);
}

// The batch and checksum files, then the info file: the publisher names the last one handed over last.
std::optional<MessageId> Division::writeSetFiles()
{
    const auto count = static_cast<std::int32_t>(m_pieceCount);
    const std::string& base = m_request.baseName;
    if (m_request.makeBatch) {
        if (auto failure =
                writeTextFile(JoinBatchName(base), JoinBatchText(base, m_sourceName, count), m_plan.batchTaken))
            return failure;
    }
    if (m_checksumFile) {
        const std::uint64_t size = m_checksumFile->file().length().value_or(0);
        if (auto failure = handOver(std::move(*m_checksumFile), checksumFileName(), size, m_plan.checksumTaken))
            return failure;
        m_checksumFile.reset();
    }
    if (m_recoveryMade) { // the volumes, then the index that names them
        for (auto& [name, file] : m_recoveryMade->files) {
            m_sinks.status.showStatus(name);
            const std::uint64_t size = file.file().length().value_or(0);
            const bool taken = std::erase(m_plan.removals, name) > 0; // an older one of that name is replaced
            if (auto failure = handOver(std::move(file), name, size, taken))
                return failure;
        }
    }
    return writeTextFile(InfoFileName(base), InfoFileText(m_request.sourcePath, count), m_plan.infoTaken);
}

std::optional<MessageId> Division::publish()
{
    // The last moment a signal stops the run; the step itself is short and is not cut in two.
    if (platform::InterruptingSignal() != 0)
        return stop(MessageId::IDS_INTERRUPTED);
    if (const Publication published = m_publisher->publish(m_plan.removals); !published.done())
        return stop(published);
    return std::nullopt;
}

MessageId Division::finish()
{
    m_publisher.reset();
    m_staging.remove(); // what the set replaced goes with it
    if (m_sinks.transfer)
        m_sinks.transfer->transferEnded();
    return ShowMessage(m_sinks.status, MessageId::IDS_FINISHED);
}

} // namespace

MessageId Divide(const DivisionRequest& request, const DisplaySinks& sinks, FailureDetail* detail)
{
    return Division(request, sinks, detail).run();
}

std::optional<OtherFilesSet> FindOtherFilesSet(const DivisionRequest& request)
{
    const platform::Folder folder = platform::Folder::Open(request.destination);
    if (!folder.isOpen())
        return std::nullopt; // the division says why it cannot use the folder
    return FindOtherFilesSet(folder, request.baseName, SplitPath(request.sourcePath).nameWithExtension());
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
