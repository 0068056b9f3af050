#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/file_system.h"
#include "platform/folder.h"
#include "platform/pending_file.h"

namespace pelk {

// Writes the pieces of a division on several threads: each worker takes the next piece, copies its bytes
// from the source at the piece's offset into a pending file of its own and stamps the source's times. At
// most window() pieces are claimed and not yet taken, so memory and descriptors stay bounded for any
// number of pieces. The run itself goes on on the calling thread: it waits for each piece in order, reports
// it as a single-threaded run would, and takes the complete file to publish it; pieces never taken are
// discarded when the writers are destroyed.
class PieceWriters {
public:
    struct Layout {
        std::uint64_t sourceSize = 0;
        std::uint64_t pieceSize = 0;
        std::int64_t pieceCount = 0;
        mode_t permissions = 0;
        platform::FileTimes times;
    };
    enum class State { Writing, Written, CreateFailed, ReadFailed, WriteFailed, Interrupted };
    struct Progress {
        State state = State::Writing;
        std::uint64_t moved = 0; // bytes of the piece in its file so far
        int error = 0;           // errno of a failure
    };

    // The workers a division of pieces of `pieceSize` bytes uses here: 1 means the single-threaded run.
    static unsigned WorkerCount(std::uint64_t pieceSize);

    // Starts `workers` threads. `folder` and `source` stay open for the writers' life.
    PieceWriters(const platform::Folder& folder, const platform::File& source, const Layout& layout, unsigned workers);
    // Stops the workers, discarding every piece not taken.
    ~PieceWriters();
    PieceWriters(const PieceWriters&) = delete;
    PieceWriters& operator=(const PieceWriters&) = delete;

    // Waits until piece `n` (the next one to take) holds at least `bytes` bytes or has ended.
    Progress waitFor(std::int64_t n, std::uint64_t bytes);
    // Takes piece `n`, written: its complete file. Frees its place in the window.
    platform::PendingFile take(std::int64_t n);

private:
    struct Slot {
        std::int64_t piece = 0; // 0: free
        Progress progress;
        platform::PendingFile file;
    };
    void work(std::stop_token stop);
    void write(std::stop_token stop, std::int64_t n, std::vector<char>& buffer);
    void update(std::int64_t n, const Progress& progress);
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
