#pragma once

#include "engine/write/block_transfer.h"
#include "engine/write/piece_batch.h"
#include "engine/write/piece_writer.h"

namespace pelk {

// Writes each piece on the calling thread while the run shows it: the bytes of a block are queued when the
// run reaches it (BlockTransfer), so they lag the display by at most one queue, and the piece is flushed
// whole at its end. The source is read at its own offset, piece after piece. Small pieces are written from
// memory instead, a batch of them read at once (piece_batch.h).
class SerialPieceWriter final : public PieceWriter {
public:
    SerialPieceWriter(const StagingFolder& staging, platform::File& source, const Layout& layout);

    std::optional<Fault> begin(std::int64_t n) override;
    std::optional<Fault> reach(std::int64_t n, std::uint64_t bytes) override;
    Written end(std::int64_t n) override;

private:
    const StagingFolder& m_staging;
    platform::File& m_source;
    const Layout m_layout;
    const std::int64_t m_perBatch;
    BlockTransfer m_transfer;
    PieceBatch m_batch;
    platform::PendingFile m_piece;
    std::uint64_t m_queued = 0; // bytes of the piece handed to the transfer
};

} // namespace pelk
