#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "piece_writer.h"
#include "platform/file_copy.h"

namespace pelk {

// Writes the pieces on several threads: each worker takes the next piece, copies its bytes from the source
// at the piece's offset into a pending file of its own and stamps the source's times. At most a window of
// pieces is claimed and not yet taken, so memory and descriptors stay bounded for any number of pieces. The
// run waits for each piece in order and takes its complete file; every fault of a piece comes with its
// end(), after the run has shown its blocks, as the calling thread's writer reports a piece below a queue.
class ParallelPieceWriter final : public PieceWriter {
public:
    // Starts `workers` threads.
    ParallelPieceWriter(const platform::Folder& folder, const platform::File& source, const Layout& layout,
                        unsigned workers);
    // Stops the workers, discarding every piece not taken.
    ~ParallelPieceWriter() override;

    std::optional<Fault> begin(std::int64_t n) override;
    std::optional<Fault> reach(std::int64_t n, std::uint64_t bytes) override;
    Written end(std::int64_t n) override;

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
    void work(std::stop_token stop);
    void write(std::stop_token stop, std::int64_t n, platform::FileCopier& copier);
    void update(std::int64_t n, const Progress& progress);
    Progress waitFor(std::int64_t n, std::uint64_t bytes);
    Slot& slotOf(std::int64_t n) { return m_slots[static_cast<std::size_t>(n) % m_slots.size()]; }

    const platform::Folder& m_folder;
    const platform::File& m_source;
    const Layout m_layout;
    std::mutex m_mutex;
    std::condition_variable_any m_claimable;  // workers wait here for a free place in the window
    std::condition_variable_any m_progressed; // the run waits here for its piece's bytes
    std::vector<Slot> m_slots;
    std::int64_t m_nextToClaim = 1;
    std::int64_t m_nextToTake = 1;
    std::vector<std::jthread> m_workers; // last: started when everything they use is in place
};

} // namespace pelk
