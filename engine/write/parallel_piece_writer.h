#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "engine/write/piece_batch.h"
#include "engine/write/piece_writer.h"
#include "platform/file_copy.h"

namespace pelk {

// Writes the pieces on several threads: each worker claims the next batch of consecutive pieces, copies each
// piece's bytes from the source at its offset into a pending file of its own and stamps the source's times.
// Small pieces go in batches of up to a few hundred, written from one read of their bytes, so that handing
// them over costs less than their bytes; pieces of up to a few hundred KiB are claimed several at a time and
// copied one by one, for the same reason; a larger piece is a batch of its own and reports its progress as
// its bytes go. At most a window of pieces
// is claimed and not yet taken, so memory and descriptors stay bounded for any number of pieces. The run
// waits for each piece in order (a piece of a batch once the whole batch is written) and takes its complete
// file; every fault of a piece comes with its end(), after the run has shown its blocks, as the calling
// thread's writer reports a piece below a queue.
class ParallelPieceWriter final : public PieceWriter {
public:
    // Starts `workers` threads.
    ParallelPieceWriter(const StagingFolder& staging, const platform::File& source, const Layout& layout,
                        unsigned workers);
    // Stops the workers, discarding every piece not taken.
    ~ParallelPieceWriter() override;

    std::optional<Fault> begin(std::int64_t n) override;
    std::optional<Fault> reach(std::int64_t n, std::uint64_t bytes) override;
    Written end(std::int64_t n) override;

    // Pieces per batch, whether a batch is written from one read of its bytes (else each piece is copied),
    // and pieces claimed at most and not yet taken, for this layout and worker count.
    struct Shape {
        std::int64_t batch = 1;
        bool fromMemory = false;
        std::int64_t window = 2;
    };
    static Shape ShapeFor(std::uint64_t pieceSize, unsigned workers, std::size_t descriptorLimit);

private:
    enum class State { Writing, Written, Failed };
    struct Progress {
        State state = State::Writing;
        std::uint64_t moved = 0; // bytes of the piece in its file so far
        Fault fault;             // when Failed
    };
    struct Slot {
        std::int64_t piece = 0; // 0: free
        Progress progress;
        platform::PendingFile file;
    };
    // A piece written by a worker, not yet in its slot.
    struct Done {
        Progress progress;
        platform::PendingFile file;
    };
    void work(std::stop_token stop, unsigned worker);
    Done write(std::stop_token stop, std::int64_t n, unsigned worker, platform::FileCopier& copier, bool showProgress);
    void writeBatch(std::stop_token stop, std::int64_t first, std::int64_t count, unsigned worker, PieceBatch& batch,
                    std::vector<Done>& done);
    static Done failed(Fault::Kind kind, std::uint64_t moved, int error);
    void update(std::int64_t n, const Progress& progress);
    Progress waitFor(std::int64_t n, std::uint64_t bytes);
    Slot& slotOf(std::int64_t n) { return m_slots[static_cast<std::size_t>(n) % m_slots.size()]; }

    const StagingFolder& m_staging;
    const platform::File& m_source;
    const Layout m_layout;
    const Shape m_shape;
    std::mutex m_mutex;
    std::condition_variable_any m_claimable; // workers wait here for a free place in the window
    std::condition_variable m_progressed;    // the run waits here for its piece's bytes
    std::vector<Slot> m_slots;
    std::int64_t m_nextToClaim = 1;
    std::int64_t m_nextToTake = 1;
    std::vector<std::jthread> m_workers; // last: started when everything they use is in place
};

} // namespace pelk
