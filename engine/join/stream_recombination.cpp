#include "engine/join/stream_recombination.h"

#include <cerrno>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/checksums/checksum_file.h"
#include "engine/write/page_aligned_buffer.h"
#include "engine/set/piece_lookup.h"
#include "platform/descriptor.h"
#include "platform/file_system.h"
#include "platform/folder.h"
#include "platform/interruption.h"
#include "platform/run_lock.h"
#include "engine/publish/run_folder.h"
#include "engine/checksums/set_checksums.h"
#include "engine/digest/digest.h"
#include "engine/set/split_set_files.h"

namespace pelk {
namespace {

constexpr std::size_t kBlock = 1 << 20;
constexpr int kStandardOutput = 1;

class StreamRecombination {
public:
    StreamRecombination(const StreamRecombinationRequest& request, const DisplaySinks& sinks, FailureDetail* detail)
        : m_request(request)
        , m_sinks(sinks)
        , m_detail(detail)
        , m_buffer(kBlock)
    {
    }

    MessageId run();

private:
    MessageId fail(MessageId id, const std::string& file, int error)
    {
        if (m_detail)
            *m_detail = {file, error};
        return ShowMessage(m_sinks.status, id, file);
    }
    std::string outputName() const { return m_request.output == kStandardOutput ? "standard output" : "output"; }
    // Reads the piece from its start, passing each block to `use`; the message that stopped it, if any.
    template <typename Use>
    std::optional<MessageId> readPiece(const platform::File& piece, const std::string& name, std::uint64_t length,
                                       Use use);
    std::optional<MessageId> sendPiece(std::int32_t n, SetChecksumLines* checksums);

    const StreamRecombinationRequest& m_request;
    const DisplaySinks& m_sinks;
    FailureDetail* m_detail;
    platform::Folder m_folder;
    PieceSet m_set;
    PageAlignedBuffer m_buffer; // every piece is read through it, twice when checked
};

template <typename Use>
std::optional<MessageId> StreamRecombination::readPiece(const platform::File& piece, const std::string& name,
                                                        std::uint64_t length, Use use)
{
    std::uint64_t offset = 0;
    while (offset < length) {
        if (platform::InterruptingSignal() != 0)
            return fail(MessageId::IDS_INTERRUPTED, name, 0);
        // Whole blocks, so that both reads of a piece meet the same block boundaries.
        const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, length - offset));
        const platform::Moved got = platform::ReadFullyAt(piece.descriptor(), m_buffer.data(), wanted, offset);
        if (got.bytes != wanted) // a piece that ends early is not the piece that was looked up
            return fail(MessageId::IDS_PIECEREADERROR, name, got.error);
        if (std::optional<MessageId> failure = use(got.bytes))
            return failure;
        offset += got.bytes;
    }
    return std::nullopt;
}

std::optional<MessageId> StreamRecombination::sendPiece(std::int32_t n, SetChecksumLines* checksums)
{
    const std::string name = PieceName(m_request.pieceBase, m_request.layout, n);
    std::optional<Digest> line;
    if (checksums) {
        line = checksums->piece(n);
        if (checksums->error())
            return fail(MessageId::IDS_CHECKSUMUNUSABLE, checksums->faultPlace(), 0);
        if (!line)
            return fail(MessageId::IDS_CHECKSUMLACKS, name, 0);
    }
    const platform::File piece = m_folder.openForReading(name);
    if (!piece.isOpen())
        return fail(MessageId::IDS_PIECEREADERROR, name, piece.errorCode());
    const std::optional<platform::FileInfo> opened = piece.status();
    if (!opened || !opened->isRegular)
        return fail(MessageId::IDS_PIECENOTREGULAR, name, 0);
    const std::uint64_t length = ExpectedPieceSize(m_set, n, m_request.pieceCount);
    if (opened->size != length)
        return fail(MessageId::IDS_PIECESHAPE, name, 0);
    m_sinks.status.showStatus(name);
    m_sinks.total.setPosition(n);

    // A checked piece is read whole and matched against its line before a byte of it leaves, each block's
    // own digest kept: the second read sends a block only once it is the block that was checked, so that a
    // piece changed between the reads stops the join before anything unchecked is sent.
    std::vector<Digest> checkedBlocks;
    std::unique_ptr<Hasher> block;
    if (line) {
        const std::unique_ptr<Hasher> whole = checksums->algorithm().start();
        block = checksums->algorithm().start();
        const auto digestOnly = [&](std::size_t count) -> std::optional<MessageId> {
            Hasher::UpdateBoth(*whole, *block, m_buffer.data(), count);
            checkedBlocks.push_back(block->finish());
            return std::nullopt;
        };
        if (std::optional<MessageId> failure = readPiece(piece, name, length, digestOnly))
            return failure;
        if (whole->finish() != *line)
            return fail(MessageId::IDS_PIECEDAMAGED, name, 0);
    }
    std::size_t blockIndex = 0;
    const auto send = [&](std::size_t count) -> std::optional<MessageId> {
        if (line) {
            block->update(m_buffer.data(), count);
            if (block->finish() != checkedBlocks[blockIndex++])
                return fail(MessageId::IDS_PIECEDAMAGED, name, 0); // changed since it was checked
        }
        const platform::Moved sent = platform::WriteAll(m_request.output, m_buffer.data(), count);
        if (sent.error == EINTR) // only an interrupting signal ends a write so
            return fail(MessageId::IDS_INTERRUPTED, name, 0);
        if (sent.error != 0)
            return fail(MessageId::IDS_DISKSIZEERROR, outputName(), sent.error);
        return std::nullopt;
    };
    return readPiece(piece, name, length, send);
}

MessageId StreamRecombination::run()
{
    const StreamRecombinationRequest& request = m_request;
    m_sinks.status.showStatus({});
    const std::optional<platform::FileInfo> info = platform::LookUpWithoutPrompts(request.infoPath);
    if (!info)
        return ShowMessage(m_sinks.status, MessageId::IDS_NOFILE);
    if (info->isDirectory)
        return ShowMessage(m_sinks.status, MessageId::IDS_ISDIRECTORY);
    if (request.pieceCount < 1)
        return ShowMessage(m_sinks.status, MessageId::IDS_NOPIECES);
    // Pieces only read: a division of the set is kept out, other readers are not.
    platform::RunLock lock;
    if (const std::optional<RunRefusal> refused =
            OpenSetFolder(request.piecesFolder, request.pieceBase, platform::RunLock::Mode::Shared, m_folder, lock))
        return ShowRefusal(m_sinks.status, *refused, m_detail);
    m_set = LookUpAllPieces(m_folder, request.pieceBase, request.pieceCount, request.layout);
    if (m_set.problem)
        return fail(*m_set.problem, m_set.problemPiece, 0);

    SetChecksumLines checksums(m_folder, request.pieceBase, request.layout, request.pieceCount, {});
    if (checksums.error())
        return fail(MessageId::IDS_CHECKSUMUNUSABLE, checksums.faultPlace(), 0);
    if (checksums.present() && !checksums.algorithm().available())
        return fail(MessageId::IDS_NOSHA256LIBRARY, ChecksumFileName(request.pieceBase, checksums.algorithm()), 0);
    if (request.countedByPieces && !checksums.present())
        ShowMessage(m_sinks.status, MessageId::IDS_SETENDUNCHECKED,
                    PieceName(request.pieceBase, request.layout, request.pieceCount));
    m_sinks.total.setRange(ProgressBound(static_cast<std::uint64_t>(request.pieceCount)));
    platform::UseBinaryMode(request.output); // the joined bytes as they are, no line ends translated
    for (std::int32_t n = 1; n <= request.pieceCount; ++n) {
        if (std::optional<MessageId> failure = sendPiece(n, checksums.present() ? &checksums : nullptr))
            return *failure;
    }
    return ShowMessage(m_sinks.status, MessageId::IDS_FINISHED);
}

} // namespace

MessageId RecombineToStream(const StreamRecombinationRequest& request, const DisplaySinks& sinks,
                            FailureDetail* detail)
{
    return StreamRecombination(request, sinks, detail).run();
}

} // namespace pelk
