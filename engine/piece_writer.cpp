#include "piece_writer.h"

#include <algorithm>

#include "parallel_piece_writer.h"
#include "piece_batch.h"
#include "platform/processors.h"
#include "serial_piece_writer.h"

namespace pelk {
namespace {

// Measured on 16 processors (bench/README.md): 15 writers divide 1 GiB in 0.06 s, 8 in 0.08 s, 4 in 0.14 s.
constexpr unsigned kMostWorkers = 16;
// Small pieces make a file every few kilobytes at most, and every file's creation and close takes the
// process's descriptor table's lock, which all writers share: on 15 processors 8 writers made 10,000 pieces
// of 1,000 bytes in 0.84 times the time 15 took, with half their processor time (bench/README.md).
constexpr unsigned kMostBatchWorkers = 8;

} // namespace

unsigned PieceWriter::WorkerCount(std::uint64_t pieceSize)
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

platform::PendingFile PieceWriter::CreatePieceFile(const StagingFolder& staging, const Layout& layout, std::int64_t n,
                                                   unsigned writer)
{
    if (n > layout.unnamedUpTo)
        return platform::PendingFile::CreateNamed(staging.writerFolder(writer), StagedName(n), layout.permissions);
    return platform::PendingFile::Create(staging.writerFolder(writer), layout.permissions);
}

int PieceWriter::FinishPieceFile(platform::PendingFile& file, const Layout& layout, std::int64_t n)
{
    file.file().setTimes(layout.times); // a piece that keeps the system's times is still a sound piece
    if (n <= layout.unnamedUpTo)
        return 0;
    return file.file().close().error;
}

std::unique_ptr<PieceWriter> PieceWriter::Create(const StagingFolder& staging, platform::File& source,
                                                 const Layout& layout, unsigned workers)
{
    if (workers > 1)
        return std::make_unique<ParallelPieceWriter>(staging, source, layout, workers);
    return std::make_unique<SerialPieceWriter>(staging, source, layout);
}

} // namespace pelk
