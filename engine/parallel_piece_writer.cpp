#include "parallel_piece_writer.h"

#include <algorithm>

#include "platform/interruption.h"

namespace pelk {
namespace {

// Bytes moved per call, and between two reports of progress. A multiple of the page size.
constexpr std::size_t kChunk = std::size_t{1} << 20;
// The buffer of a worker where the kernel cannot copy between the two files.
constexpr std::size_t kBufferSize = std::size_t{256} << 10;

} // namespace

ParallelPieceWriter::ParallelPieceWriter(const platform::Folder& folder, const platform::File& source,
                                         const Layout& layout, unsigned workers)
    : m_folder(folder)
    , m_source(source)
    , m_layout(layout)
    , m_slots(2 * std::max(workers, 1u))
{
    m_workers.reserve(workers);
    for (unsigned i = 0; i < workers; ++i)
        m_workers.emplace_back([this](std::stop_token stop) { work(stop); });
}

ParallelPieceWriter::~ParallelPieceWriter()
{
    for (std::jthread& worker : m_workers)
        worker.request_stop();
    m_workers.clear(); // joins; the slots' pending files are discarded after
}

void ParallelPieceWriter::work(std::stop_token stop)
{
    platform::FileCopier copier(platform::FileCopier::Method::InKernel, kBufferSize);
    for (;;) {
        std::int64_t n = 0;
        {
            std::unique_lock lock(m_mutex);
            const auto claimable = [this] {
                return m_nextToClaim > m_layout.pieceCount ||
                       m_nextToClaim < m_nextToTake + static_cast<std::int64_t>(m_slots.size());
            };
            if (!m_claimable.wait(lock, stop, claimable) || m_nextToClaim > m_layout.pieceCount)
                return;
            n = m_nextToClaim++;
            Slot& slot = slotOf(n);
            slot.piece = n;
            slot.progress = {};
        }
        write(stop, n, copier);
    }
}

void ParallelPieceWriter::write(std::stop_token stop, std::int64_t n, platform::FileCopier& copier)
{
    const auto failed = [&](Fault::Kind kind, std::uint64_t moved, int error) {
        update(n, {State::Failed, moved, {kind, error}});
    };
    platform::PendingFile file = platform::PendingFile::Create(m_folder, m_layout.permissions);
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
            update(n, {State::Writing, moved, {}});
            continue;
        case platform::CopyOutcome::Stop::SourceEnded:
        case platform::CopyOutcome::Stop::ReadFailed:
            return failed(Fault::Kind::ReadFailed, moved, copied.error);
        case platform::CopyOutcome::Stop::WriteFailed:
            return failed(Fault::Kind::WriteFailed, moved, copied.error);
        }
    }
    file.file().setTimes(m_layout.times); // a piece that keeps the system's times is still a sound piece
    std::lock_guard lock(m_mutex);
    Slot& slot = slotOf(n);
    slot.file = std::move(file);
    slot.progress = {State::Written, moved, {}};
    m_progressed.notify_one();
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
    m_nextToTake = n + 1;
    m_claimable.notify_one(); // one place came free
    return written;
}

} // namespace pelk
