/*
 * Writes a division's pieces one after another on the calling thread. Each piece takes a begin(),
 * then reach() calls with growing byte totals, then an end() that moves the finished file out to
 * the caller. Between these calls m_piece holds the open file and m_queued how far into the piece
 * the earlier calls came. Where a batch is a single piece the bytes go through m_transfer;
 * otherwise they are written from the memory of m_batch.
 */
#include "engine/write/serial_piece_writer.h"

namespace pelk {
namespace {

std::optional<PieceWriter::Fault> FaultOf(BlockTransfer::Outcome outcome)
{
    switch (outcome.kind) {
    case BlockTransfer::Outcome::Kind::Moved:
        return std::nullopt;
    case BlockTransfer::Outcome::Kind::ReadFailed:
        return PieceWriter::Fault{PieceWriter::Fault::Kind::ReadFailed, outcome.error};
    case BlockTransfer::Outcome::Kind::WriteFailed:
        break;
    }
    return PieceWriter::Fault{PieceWriter::Fault::Kind::WriteFailed, outcome.error};
}

} // namespace

SerialPieceWriter::SerialPieceWriter(const StagingFolder& staging, platform::File& source, const Layout& layout)
    : m_staging(staging)
    , m_source(source)
    , m_layout(layout)
    , m_perBatch(PiecesPerBatch(layout.pieceSize))
    , m_batch(layout)
{
}

std::optional<PieceWriter::Fault> SerialPieceWriter::begin(std::int64_t n)
{
    m_piece = CreatePieceFile(m_staging, m_layout, n, 0);
    m_queued = 0;
    if (!m_piece.isOpen())
        return Fault{Fault::Kind::CreateFailed, m_piece.errorCode()};
    return std::nullopt;
}

std::optional<PieceWriter::Fault> SerialPieceWriter::reach(std::int64_t n, std::uint64_t bytes)
{
    // `bytes` is a total counted from the start of the piece, and must not fall from one call to
    // the next: 4096 and then 10000 hand over 4096 and then 5904 bytes.
    const std::uint64_t count = bytes - m_queued;
    const std::uint64_t from = m_queued;
    m_queued = bytes;
    if (m_perBatch == 1)
        return FaultOf(m_transfer.queue(m_source, m_piece.file(), static_cast<std::size_t>(count)));
    int error = 0;
    const std::span<const char> piece = m_batch.piece(m_source, n, m_perBatch, error);
    if (piece.empty()) // nothing of a piece the source cannot give whole is written
        return Fault{Fault::Kind::ReadFailed, error};
    const auto length = static_cast<std::size_t>(count);
    if (const platform::Moved written = m_piece.file().writeFully(piece.data() + from, length); written.bytes != length)
        return Fault{Fault::Kind::WriteFailed, written.error};
    return std::nullopt;
}

PieceWriter::Written SerialPieceWriter::end(std::int64_t n)
{
    // Queued bytes may fail only now, so the flush comes before the piece is finished.
    if (std::optional<Fault> fault = FaultOf(m_transfer.flush()))
        return {{}, fault};
    if (const int error = FinishPieceFile(m_piece, m_layout, n); error != 0)
        return {{}, Fault{Fault::Kind::WriteFailed, error}};
    return {std::move(m_piece), std::nullopt};
}

} // namespace pelk
