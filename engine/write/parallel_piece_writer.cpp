#include "engine/write/parallel_piece_writer.h"

#include <algorithm>

#include "platform/descriptor.h"
#include "platform/interruption.h"

namespace pelk {
namespace {

// Bytes moved per call, and between two reports of progress of a large piece. A multiple of the page size.
constexpr std::size_t kChunk = std::size_t{1} << 20;
// The buffer of a worker where the kernel cannot copy between the two files.
constexpr std::size_t kBufferSize = std::size_t{256} << 10;
// Batches claimed per worker at most: one being written, one written and waiting to be taken.
constexpr std::int64_t kBatchesPerWorker = 2;
// Pieces too large to write from memory are still claimed several at a time up to about this many bytes: one
// at a time, 10,000 pieces of 107 KB on fifteen processors spent a third of their time waking and waiting.
constexpr std::uint64_t kClaimBytes = std::uint64_t{1} << 20;

} // namespace

ParallelPieceWriter::Shape ParallelPieceWriter::ShapeFor(std::uint64_t pieceSize, unsigned workers,
                                                         std::size_t descriptorLimit)
{
    const bool fromMemory = PiecesPerBatch(pieceSize) > 1;
    const std::int64_t perBatch = fromMemory
                                      ? PiecesPerBatch(pieceSize)
                                      : static_cast<std::int64_t>(kClaimBytes / std::max<std::uint64_t>(pieceSize, 1));
    const std::int64_t batches = kBatchesPerWorker * std::max<std::int64_t>(workers, 1);
    // Every piece of the window holds a descriptor: an eighth of the process's room, whatever the batch.
    const auto room = static_cast<std::int64_t>(std::min<std::size_t>(descriptorLimit / 8, std::size_t{1} << 20));
    const std::int64_t batch = std::clamp<std::int64_t>(std::min(perBatch, room / batches), 1, kMostInBatch);
    return {batch, fromMemory && batch > 1, batch * batches};
}

ParallelPieceWriter::ParallelPieceWriter(const StagingFolder& staging, const platform::File& source,
                                         const Layout& layout, unsigned workers)
    : m_staging(staging)
    , m_source(source)
    , m_layout(layout)
    , m_shape(ShapeFor(layout.pieceSize, workers, platform::DescriptorLimit()))
    , m_slots(static_cast<std::size_t>(m_shape.window))
{
    m_workers.reserve(workers);
    for (unsigned worker = 0; worker < workers; ++worker)
        m_workers.emplace_back([this, worker](std::stop_token stop) { work(stop, worker); });
}

ParallelPieceWriter::~ParallelPieceWriter()
{
    for (std::jthread& worker : m_workers)
        worker.request_stop();
    m_workers.clear(); // joins; the slots' pending files are discarded after
}

void ParallelPieceWriter::work(std::stop_token stop, unsigned worker)
{
    platform::FileCopier copier(platform::FileCopier::Method::InKernel, kBufferSize);
    PieceBatch batchBytes(m_layout);
    std::vector<Done> done;
    for (;;) {
        std::int64_t first = 0;
        std::int64_t count = 0;
        {
            std::unique_lock lock(m_mutex);
            const auto claimable = [this] {
                return m_nextToClaim > m_layout.pieceCount ||
                       m_nextToClaim + m_shape.batch <= m_nextToTake + m_shape.window;
            };
            if (!m_claimable.wait(lock, stop, claimable) || m_nextToClaim > m_layout.pieceCount)
                return;
            first = m_nextToClaim;
            count = std::min(m_shape.batch, m_layout.pieceCount - first + 1);
            m_nextToClaim += count;
            for (std::int64_t n = first; n < first + count; ++n) {
                Slot& slot = slotOf(n);
                slot.piece = n;
                slot.progress = {};
            }
            if (claimable()) // room for more: the run wakes one worker per batch of room it frees
                m_claimable.notify_one();
        }
        // A large piece shows its progress as it goes; a batch is handed over whole, with one lock and one
        // wake-up, until its first fault.
        done.clear();
        if (m_shape.fromMemory) {
            writeBatch(stop, first, count, worker, batchBytes, done);
        } else {
            for (std::int64_t n = first; n < first + count; ++n) {
                done.push_back(write(stop, n, worker, copier, count == 1));
                if (done.back().progress.state == State::Failed)
                    break;
            }
        }
        std::lock_guard lock(m_mutex);
        for (std::int64_t n = first; n < first + count; ++n) {
            Slot& slot = slotOf(n);
            const auto i = static_cast<std::size_t>(n - first);
            if (i < done.size()) {
                slot.progress = done[i].progress;
                slot.file = std::move(done[i].file);
            } else {
                slot.progress = done.back().progress; // never written: failed as the piece before
            }
        }
        m_progressed.notify_one();
    }
}

ParallelPieceWriter::Done ParallelPieceWriter::failed(Fault::Kind kind, std::uint64_t moved, int error)
{
    return {{State::Failed, moved, {kind, error}}, {}};
}

// Small pieces: one read of the batch's bytes, then a file and a write for each piece, in order until the
// first fault (the run ends there, so the rest of the batch is never asked for).
void ParallelPieceWriter::writeBatch(std::stop_token stop, std::int64_t first, std::int64_t count, unsigned worker,
                                     PieceBatch& batch, std::vector<Done>& done)
{
    for (std::int64_t n = first; n < first + count; ++n) {
        if (stop.stop_requested() || platform::InterruptingSignal() != 0)
            return done.push_back(failed(Fault::Kind::Interrupted, 0, 0));
        platform::PendingFile file = CreatePieceFile(m_staging, m_layout, n, worker);
        if (!file.isOpen())
            return done.push_back(failed(Fault::Kind::CreateFailed, 0, file.errorCode()));
        int error = 0;
        const std::span<const char> bytes = batch.piece(m_source, n, count, error);
        if (bytes.empty())
            return done.push_back(failed(Fault::Kind::ReadFailed, 0, error));
        if (const platform::Moved written = file.file().writeFully(bytes.data(), bytes.size());
            written.bytes != bytes.size())
            return done.push_back(failed(Fault::Kind::WriteFailed, written.bytes, written.error));
        if (const int finished = FinishPieceFile(file, m_layout, n); finished != 0)
            return done.push_back(failed(Fault::Kind::WriteFailed, bytes.size(), finished));
        done.push_back({{State::Written, bytes.size(), {}}, std::move(file)});
    }
}

// A piece copied in chunks, its progress shown after each where it is a batch of its own.
ParallelPieceWriter::Done ParallelPieceWriter::write(std::stop_token stop, std::int64_t n, unsigned worker,
                                                     platform::FileCopier& copier, bool showProgress)
{
    platform::PendingFile file = CreatePieceFile(m_staging, m_layout, n, worker);
    if (!file.isOpen())
        return failed(Fault::Kind::CreateFailed, 0, file.errorCode());
    const std::uint64_t offset = static_cast<std::uint64_t>(n - 1) * m_layout.pieceSize;
    const std::uint64_t length = std::min(m_layout.pieceSize, m_layout.sourceSize - offset);
    std::uint64_t moved = 0;
    while (moved < length) {
        if (stop.stop_requested() || platform::InterruptingSignal() != 0)
            return failed(Fault::Kind::Interrupted, moved, 0);
        const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(length - moved, kChunk));
        const platform::CopyOutcome copied = copier.copyAt(m_source, offset + moved, file.file(), chunk);
        moved += copied.moved;
        switch (copied.stop) {
        case platform::CopyOutcome::Stop::Complete:
            if (showProgress)
                update(n, {State::Writing, moved, {}});
            continue;
        case platform::CopyOutcome::Stop::SourceEnded:
        case platform::CopyOutcome::Stop::ReadFailed:
            return failed(Fault::Kind::ReadFailed, moved, copied.error);
        case platform::CopyOutcome::Stop::WriteFailed:
            return failed(Fault::Kind::WriteFailed, moved, copied.error);
        }
    }
    if (const int error = FinishPieceFile(file, m_layout, n); error != 0)
        return failed(Fault::Kind::WriteFailed, moved, error);
    return {{State::Written, moved, {}}, std::move(file)};
}

void ParallelPieceWriter::update(std::int64_t n, const Progress& progress)
{
    std::lock_guard lock(m_mutex);
    if (Slot& slot = slotOf(n); slot.piece == n)
        slot.progress = progress;
    m_progressed.notify_one();
}

ParallelPieceWriter::Progress ParallelPieceWriter::waitFor(std::int64_t n, std::uint64_t bytes)
{
    std::unique_lock lock(m_mutex);
    const Slot& slot = slotOf(n);
    m_progressed.wait(lock, [&] {
        return slot.piece == n && (slot.progress.state != State::Writing || slot.progress.moved >= bytes);
    });
    return slot.progress;
}

std::optional<PieceWriter::Fault> ParallelPieceWriter::begin(std::int64_t n)
{
    // Only a file that could not be made fails before the piece is shown; other faults wait for its end.
    if (const Progress begun = waitFor(n, 1);
        begun.state == State::Failed && begun.fault.kind == Fault::Kind::CreateFailed)
        return begun.fault;
    return std::nullopt;
}

std::optional<PieceWriter::Fault> ParallelPieceWriter::reach(std::int64_t n, std::uint64_t bytes)
{
    waitFor(n, bytes); // the bytes behind the display, or the piece has ended: end() reports how
    return std::nullopt;
}

PieceWriter::Written ParallelPieceWriter::end(std::int64_t n)
{
    // Asking for a byte beyond the piece waits for its end: written, times set, or failed.
    if (const Progress ended = waitFor(n, m_layout.pieceSize + 1); ended.state == State::Failed)
        return {{}, ended.fault};
    std::lock_guard lock(m_mutex);
    Slot& slot = slotOf(n);
    Written written{std::move(slot.file), std::nullopt};
    slot.piece = 0;
    const bool claimableBefore = m_nextToClaim + m_shape.batch <= m_nextToTake + m_shape.window;
    m_nextToTake = n + 1;
    // Room for a whole batch came free: one worker may claim it. Most takes free less and wake no one.
    if (!claimableBefore && m_nextToClaim + m_shape.batch <= m_nextToTake + m_shape.window)
        m_claimable.notify_one();
    return written;
}

} // namespace pelk
