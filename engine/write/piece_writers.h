#pragma once

// Which of the two piece writers a division gets, and on how many threads.

#include <cstdint>
#include <memory>

#include "engine/write/piece_writer.h"

namespace pelk {

// The threads a division of pieces of `pieceSize` bytes writes them on here: 1 means the calling thread.
unsigned PieceWriterCount(std::uint64_t pieceSize);
// A writer of `workers` threads (1: the calling thread), whose pieces wait in `staging`. `staging` and
// `source` stay open for its life; pieces not taken by end() are discarded when it is destroyed.
std::unique_ptr<PieceWriter> MakePieceWriter(const StagingFolder& staging, platform::File& source,
                                             const PieceWriter::Layout& layout, unsigned workers);

} // namespace pelk
