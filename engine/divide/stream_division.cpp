#include "engine/divide/stream_division.h"

#include <cerrno>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "engine/checksums/checksum_file.h"
#include "engine/divide/division_plan.h"
#include "engine/publish/run_folder.h"
#include "engine/publish/set_publisher.h"
#include "engine/set/source_guard.h"
#include "engine/set/split_set_files.h"
#include "engine/write/page_aligned_buffer.h"
#include "engine/write/staging_folder.h"
#include "platform/descriptor.h"
#include "platform/file_system.h"
#include "platform/folder.h"
#include "platform/interruption.h"
#include "platform/pending_file.h"
#include "platform/run_lock.h"

namespace pelk {
namespace {

constexpr std::size_t kReadBlock = 1 << 20;
// Line 1 of an info file is read back with room for this many bytes of name (and its line feed).
constexpr std::size_t kLongestSourceName = 253;

// The piece being written; handed to the publisher once it is complete.
struct Piece {
    platform::PendingFile file;
    std::string name;
    std::uint64_t size = 0;
};

class StreamDivision {
public:
    StreamDivision(const StreamDivisionRequest& request, const DisplaySinks& sinks, FailureDetail* detail)
        : m_request(request)
        , m_sinks(sinks)
        , m_detail(detail)
    {
    }

    MessageId run();

private:
    MessageId show(MessageId id, std::string_view insert = {}) { return ShowMessage(m_sinks.status, id, insert); }
    MessageId fail(MessageId id, const std::string& file, int error, std::string_view insert = {})
    {
        if (m_detail)
            *m_detail = {file, error};
        return show(id, insert);
    }
    std::optional<MessageId> failed(const Publication& publication);
    std::optional<MessageId> readPieces();
    std::optional<MessageId> beginPiece(const char* firstByte);
    std::optional<MessageId> handOverPiece();
    std::optional<MessageId> writeOut(Piece& piece, const char* bytes, std::size_t count);
    std::optional<MessageId> readInput(char* into, std::size_t count, std::size_t& got);
    std::optional<MessageId> publish();

    const StreamDivisionRequest& m_request;
    const DisplaySinks& m_sinks;
    FailureDetail* m_detail;
    platform::Folder m_folder;
    StagingFolder m_staging;                   // where the pieces wait until the input has ended
    std::optional<platform::FileInfo> m_input; // when the input is a file, which no piece may replace
    // Takes each piece as it is complete: a set of any number of pieces holds no more open than a division
    // of a file does, and no list of them.
    std::unique_ptr<SetPublisher> m_publisher;
    std::optional<Piece> m_piece;
    std::int64_t m_pieceCount = 0;
    std::unique_ptr<Hasher> m_pieceDigest;
    std::unique_ptr<Hasher> m_whole;
    std::string m_checksumLines; // of the pieces handed over
};

std::optional<MessageId> StreamDivision::failed(const Publication& publication)
{
    if (publication.done())
        return std::nullopt;
    if (publication.state == Publication::State::Refused)
        return fail(MessageId::IDS_SOURCEINSET, publication.failure.file, 0);
    return fail(MessageId::IDS_DIVIDEERROR, publication.failure.file, publication.failure.error);
}

std::optional<MessageId> StreamDivision::writeOut(Piece& piece, const char* bytes, std::size_t count)
{
    if (const platform::Moved written = piece.file.file().writeFully(bytes, count); written.bytes != count)
        return fail(MessageId::IDS_DIVIDEERROR, piece.name, written.error);
    return std::nullopt;
}

// One read of the input; an empty result without a message at its end.
std::optional<MessageId> StreamDivision::readInput(char* into, std::size_t count, std::size_t& got)
{
    const platform::Moved read = platform::ReadSome(m_request.input, into, count);
    got = read.bytes;
    if (read.error == EINTR) // only an interrupting signal ends a read so
        return fail(MessageId::IDS_INTERRUPTED, m_request.sourceName, 0);
    if (read.error != 0)
        return fail(MessageId::IDS_DIVIDEERROR, m_request.sourceName, read.error);
    return std::nullopt;
}

// A new piece, only once there is a byte for it: an input that ends on a piece's end has no empty one.
std::optional<MessageId> StreamDivision::beginPiece(const char* firstByte)
{
    if (m_pieceCount == std::numeric_limits<std::int32_t>::max())
        return fail(MessageId::IDS_TOOMANYPIECES, m_request.sourceName, 0);
    Piece& piece = m_piece.emplace();
    piece.name = MakePieceName(m_request.baseName, ++m_pieceCount);
    if (piece.name.size() > m_folder.longestName())
        return fail(MessageId::IDS_NAMETOOLONG, m_request.sourceName, 0);
    // Input read from a piece of this set: refused before anything of the old set changes.
    if (m_input && IsSourceEntry(m_folder, *m_input, piece.name))
        return fail(MessageId::IDS_SOURCEINSET, piece.name, 0);
    piece.file = platform::PendingFile::Create(m_staging.folder(), 0666);
    if (!piece.file.isOpen())
        return fail(MessageId::IDS_DIVIDEERROR, piece.name, piece.file.errorCode());
    m_sinks.status.showStatus(piece.name);
    m_sinks.total.setPosition(m_pieceCount);
    if (auto failure = writeOut(piece, firstByte, 1))
        return failure;
    piece.size = 1;
    return std::nullopt;
}

std::optional<MessageId> StreamDivision::handOverPiece()
{
    Piece& piece = *m_piece;
    if (m_pieceDigest)
        m_checksumLines += ChecksumLine(m_pieceDigest->finish(), piece.name);
    const bool taken = m_folder.entry(piece.name).has_value();
    const Publication handed = m_publisher->addPiece(std::move(piece.file), m_pieceCount, piece.size, taken);
    m_piece.reset();
    return failed(handed);
}

std::optional<MessageId> StreamDivision::readPieces()
{
    const PageAlignedBuffer buffer(kReadBlock);
    char* const bytes = reinterpret_cast<char*>(buffer.data());
    for (;;) {
        if (platform::InterruptingSignal() != 0)
            return fail(MessageId::IDS_INTERRUPTED, m_request.sourceName, 0);
        std::size_t count = 0;
        if (!m_piece) {
            if (auto failure = readInput(bytes, 1, count))
                return failure;
            if (count == 0)
                break;
            if (auto failure = beginPiece(bytes))
                return failure;
        } else {
            const auto wanted =
                static_cast<std::size_t>(std::min<std::uint64_t>(kReadBlock, m_request.pieceSize - m_piece->size));
            if (auto failure = readInput(bytes, wanted, count))
                return failure;
            if (count == 0)
                break;
            // The free space is known only as the input comes: each block must fit before it is written.
            if (const std::optional<std::uint64_t> free = m_folder.freeBytes(); free && *free < count) {
                ShowMessage(m_sinks.status, MessageId::IDS_DRIVESPACE, std::to_string(*free));
                return fail(MessageId::IDS_NOTENOUGHSPACE, m_request.destination, 0, std::to_string(count));
            }
            if (auto failure = writeOut(*m_piece, bytes, count))
                return failure;
            m_piece->size += count;
        }
        if (m_whole) // the piece's message and the whole input's take the same bytes: hashed together
            Hasher::UpdateBoth(*m_whole, *m_pieceDigest, bytes, count);
        if (m_piece->size == m_request.pieceSize) {
            if (auto failure = handOverPiece())
                return failure;
        }
    }
    if (m_piece) // the last one, shorter
        return handOverPiece();
    if (m_pieceCount == 0)
        return fail(MessageId::IDS_SMALLERTHANSIZE, m_request.sourceName, 0, "0");
    return std::nullopt;
}

// Publishes the complete set: the old set's files of this base name go first, the info file last.
std::optional<MessageId> StreamDivision::publish()
{
    const std::string& base = m_request.baseName;
    const auto count = static_cast<std::int32_t>(m_pieceCount);
    // Input read from a file of this set's names: refused before anything of the old set changes.
    if (m_input) {
        for (const std::string& name :
             {InfoFileName(base), ChecksumFileName(base, *m_request.checksumAlgorithm), JoinBatchName(base)}) {
            if (IsSourceEntry(m_folder, *m_input, name))
                return fail(MessageId::IDS_SOURCEINSET, name, 0);
        }
    }
    // What an older set of the base name has beyond the new one goes with the publication, as in a division
    // of a file: its pieces above the new count, its recovery files, its batch and checksum files where
    // the new set has none (the new set's files replace the others).
    std::vector<std::string> removals =
        OlderSetRemovals(m_folder, base, m_pieceCount, m_request.makeBatch, m_whole != nullptr,
                         *m_request.checksumAlgorithm);
    const auto textFile = [&](const std::string& name, const std::string& text) -> std::optional<MessageId> {
        platform::PendingFile file = platform::PendingFile::Create(m_staging.folder(), 0666);
        if (!file.isOpen())
            return fail(MessageId::IDS_DIVIDEERROR, name, file.errorCode());
        if (const platform::Moved written = file.file().writeFully(text.data(), text.size());
            written.bytes != text.size())
            return fail(MessageId::IDS_DIVIDEERROR, name, written.error);
        const bool taken = m_folder.entry(name).has_value();
        return failed(m_publisher->add(std::move(file), name, text.size(), taken));
    };
    if (m_request.makeBatch) {
        if (auto failure = textFile(JoinBatchName(base), JoinBatchText(base, m_request.sourceName, count)))
            return failure;
    }
    if (m_whole) {
        m_checksumLines += ChecksumLine(m_whole->finish(), m_request.sourceName);
        if (auto failure = textFile(ChecksumFileName(base, *m_request.checksumAlgorithm), m_checksumLines))
            return failure;
    }
    if (auto failure = textFile(InfoFileName(base), InfoFileText(m_request.sourceName, count)))
        return failure;
    return failed(m_publisher->publish(removals));
}

MessageId StreamDivision::run()
{
    const StreamDivisionRequest& request = m_request;
    m_sinks.status.showStatus({});
    if (request.pieceSize == 0)
        return show(MessageId::IDS_ZEROSIZE);
    if (request.checksum && !request.checksumAlgorithm->available())
        return show(MessageId::IDS_NOSHA256LIBRARY);
    if (BreaksInfoFile(request.sourceName))
        return fail(MessageId::IDS_NAMEBREAKSINFO, request.sourceName, 0);
    if (request.makeBatch && (BreaksJoinBatch(request.sourceName) || BreaksJoinBatch(request.baseName)))
        return fail(MessageId::IDS_NAMEBREAKSBATCH, request.sourceName, 0);
    if (const std::optional<RunRefusal> refused = OpenRunFolder(request.destination, m_folder))
        return fail(refused->id, refused->detail.file, refused->detail.error);
    if (request.sourceName.size() > kLongestSourceName ||
        InfoFileName(request.baseName).size() > m_folder.longestName())
        return fail(MessageId::IDS_NAMETOOLONG, request.sourceName, 0);
    platform::RunLock lock;
    if (const std::optional<RunRefusal> refused =
            LockRun(m_folder, request.baseName, platform::RunLock::Mode::Exclusive, lock))
        return refused->id == MessageId::IDS_SETBUSY
                   ? fail(refused->id, request.sourceName, 0) // the set has no file yet: its name stands for it
                   : fail(refused->id, refused->detail.file, refused->detail.error, refused->insert);
    if (!request.replaceOtherSet) {
        if (std::optional<OtherFilesSet> other = FindOtherFilesSet(m_folder, request.baseName, request.sourceName))
            return fail(MessageId::IDS_OTHERFILESSET, other->setFile, 0, other->sourceName);
    }
    m_staging = StagingFolder::Prepare(m_folder, request.baseName);
    if (!m_staging.isOpen())
        return fail(MessageId::IDS_DIVIDEERROR, request.destination, m_staging.errorCode());
    if (const std::optional<platform::FileInfo> input = platform::DescriptorStatus(request.input);
        input && input->isRegular)
        m_input = input;
    if (request.checksum) {
        m_whole = request.checksumAlgorithm->start();
        m_pieceDigest = request.checksumAlgorithm->start();
    }
    m_publisher = std::make_unique<SetPublisher>(
        m_folder, m_staging, request.durable,
        [this](const platform::FileInfo& entry) { return !m_input || !entry.isSameFileAs(*m_input); }, 0,
        request.baseName);
    platform::UseBinaryMode(request.input); // the bytes as they come, no line ends translated
    m_sinks.total.setRange(0);
    if (const std::optional<MessageId> failure = readPieces())
        return *failure; // the pending pieces go with the run
    if (const std::optional<MessageId> failure = publish())
        return *failure;
    return show(MessageId::IDS_FINISHED);
}

} // namespace

MessageId DivideStream(const StreamDivisionRequest& request, const DisplaySinks& sinks, FailureDetail* detail)
{
    return StreamDivision(request, sinks, detail).run();
}

} // namespace pelk
