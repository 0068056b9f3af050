#include "engine/write/piece_writers.h"

#include <algorithm>

#include "engine/write/parallel_piece_writer.h"
#include "engine/write/piece_batch.h"
#include "engine/write/serial_piece_writer.h"
#include "platform/processors.h"

namespace pelk {
namespace {

// Measured on 16 processors (bench/README.md): 15 writers divide 1 GiB in 0.06 s, 8 in 0.08 s, 4 in 0.14 s.
constexpr unsigned kMostWorkers = 16;
// Small pieces make a file every few kilobytes at most, and every file's creation and close takes the
// process's descriptor table's lock, which all writers share: on 15 processors 8 writers made 10,000 pieces
// of 1,000 bytes in 0.84 times the time 15 took, with half their processor time (bench/README.md).
constexpr unsigned kMostBatchWorkers = 8;

} // namespace

unsigned PieceWriterCount(std::uint64_t pieceSize)
{
    // Small pieces too: they go to the workers in batches (parallel_piece_writer.cpp). The run's own thread
    // needs a processor too, once there are more than two, except beside batches of small pieces: it then
    // waits for the writers nearly all the time, and a writer more made 10,000 small pieces on four
    // processors 0.93 times as long (bench/README.md).
    const unsigned processors = platform::AvailableProcessors();
    const bool batched = PiecesPerBatch(pieceSize) > 1;
    if (batched)
        return std::min(processors, kMostBatchWorkers);
    return std::min(processors <= 2 ? processors : processors - 1, kMostWorkers);
}

std::unique_ptr<PieceWriter> MakePieceWriter(const StagingFolder& staging, platform::File& source,
                                             const PieceWriter::Layout& layout, unsigned workers)
{
    if (workers > 1)
        return std::make_unique<ParallelPieceWriter>(staging, source, layout, workers);
    return std::make_unique<SerialPieceWriter>(staging, source, layout);
}

} // namespace pelk
