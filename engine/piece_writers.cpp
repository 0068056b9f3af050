#include "piece_writers.h"

#include <algorithm>
#include <cerrno>

#include "platform/interruption.h"
#include "platform/processors.h"

namespace pelk {
namespace {

// Pieces smaller than this go through the single-threaded run: below it a piece costs more in creating its
// file and handing it over than in moving its bytes (bench/README.md: 10 MB in 1,000-byte pieces).
constexpr std::uint64_t kParallelFrom = std::uint64_t{1} << 20;
// Measured on 16 processors (bench/README.md): 15 writers divide 1 GiB in 0.06 s, 8 in 0.08 s, 4 in 0.14 s.
constexpr unsigned kMostWorkers = 16;
// Bytes moved per call, and between two reports of progress. A multiple of the page size.
constexpr std::size_t kChunk = std::size_t{1} << 20;
// The buffer of a worker where the kernel cannot copy between the two files.
constexpr std::size_t kBufferSize = std::size_t{256} << 10;

} // namespace

unsigned PieceWriters::WorkerCount(std::uint64_t pieceSize)
{
    if (pieceSize < kParallelFrom)
        return 1;
    // The run's own thread needs a processor too, once there are more than two.
    const unsigned processors = platform::AvailableProcessors();
    return std::min(processors <= 2 ? processors : processors - 1, kMostWorkers);
}

PieceWriters::PieceWriters(const platform::Folder& folder, const platform::File& source, const Layout& layout,
                           unsigned workers)
    : m_folder(folder)
    , m_source(source)
    , m_layout(layout)
    , m_slots(2 * std::max(workers, 1u))
{
    m_workers.reserve(workers);
    for (unsigned i = 0; i < workers; ++i)
        m_workers.emplace_back([this](std::stop_token stop) { work(stop); });
}

PieceWriters::~PieceWriters()
{
    for (std::jthread& worker : m_workers)
        worker.request_stop();
    m_workers.clear(); // joins; the slots' pending files are discarded after
}

void PieceWriters::work(std::stop_token stop)
{
    std::vector<char> buffer;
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
        write(stop, n, buffer);
    }
}

void PieceWriters::write(std::stop_token stop, std::int64_t n, std::vector<char>& buffer)
{
    platform::PendingFile file = platform::PendingFile::Create(m_folder, m_layout.permissions);
    if (!file.isOpen())
        return update(n, {State::CreateFailed, 0, file.errorCode()});
    const std::uint64_t offset = static_cast<std::uint64_t>(n - 1) * m_layout.pieceSize;
    const std::uint64_t length = std::min(m_layout.pieceSize, m_layout.sourceSize - offset);
    bool inKernel = true;
    std::uint64_t moved = 0;
    while (moved < length) {
        if (stop.stop_requested() || platform::InterruptingSignal() != 0)
            return update(n, {State::Interrupted, moved, 0});
        const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(length - moved, kChunk));
        if (inKernel) {
            const platform::InKernelCopy copy = file.file().copyInKernelFrom(m_source, offset + moved, chunk);
            moved += copy.moved;
            switch (copy.stop) {
            case platform::InKernelCopy::Stop::Complete:
                update(n, {State::Writing, moved, 0});
                continue;
            case platform::InKernelCopy::Stop::EndOfSource:
                return update(n, {State::ReadFailed, moved, 0});
            case platform::InKernelCopy::Stop::Unsupported:
                inKernel = false;
                continue;
            case platform::InKernelCopy::Stop::Failed:
                break; // the buffer tells whether the read or the write failed
            }
        }
        buffer.resize(kBufferSize);
        const std::size_t wanted = std::min<std::size_t>(static_cast<std::size_t>(length - moved), buffer.size());
        if (m_source.readFullyAt(buffer.data(), wanted, offset + moved).bytes != wanted)
            return update(n, {State::ReadFailed, moved, errno});
        if (file.file().writeFully(buffer.data(), wanted).bytes != wanted)
            return update(n, {State::WriteFailed, moved, errno});
        moved += wanted;
        update(n, {State::Writing, moved, 0});
    }
    file.file().setTimes(m_layout.times); // a piece that keeps the system's times is still a sound piece
    std::lock_guard lock(m_mutex);
    Slot& slot = slotOf(n);
    slot.file = std::move(file);
    slot.progress = {State::Written, moved, 0};
    m_progressed.notify_one();
}

void PieceWriters::update(std::int64_t n, const Progress& progress)
{
    std::lock_guard lock(m_mutex);
    if (Slot& slot = slotOf(n); slot.piece == n)
        slot.progress = progress;
    m_progressed.notify_one();
}

PieceWriters::Progress PieceWriters::waitFor(std::int64_t n, std::uint64_t bytes)
{
    std::unique_lock lock(m_mutex);
    const Slot& slot = slotOf(n);
    m_progressed.wait(lock, [&] {
        return slot.piece == n && (slot.progress.state != State::Writing || slot.progress.moved >= bytes);
    });
    return slot.progress;
}

platform::PendingFile PieceWriters::take(std::int64_t n)
{
    std::lock_guard lock(m_mutex);
    Slot& slot = slotOf(n);
    platform::PendingFile file = std::move(slot.file);
    slot.piece = 0;
    m_nextToTake = n + 1;
    m_claimable.notify_one(); // one place came free
    return file;
}

} // namespace pelk
