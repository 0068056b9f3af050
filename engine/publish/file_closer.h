#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/messages/display_sinks.h"
#include "platform/file_system.h"
#include "platform/folder.h"

namespace pelk {

// Closes files (and removes names they no longer need) on a thread of its own while the caller goes on:
// the publication step links one file after another, each holding the folder's lock, and a close, which
// waits for no lock of the folder, need not wait its turn among them. Files are taken in batches, so that waking the thread costs little per file.
class FileCloser {
public:
    // Files are handed to the thread this many at a time: a set of fewer gains nothing from it.
    static constexpr std::size_t kBatch = 64;

    FileCloser();
    // Waits for the files handed over.
    ~FileCloser();
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;

    // Closes `file`, which stays where it is, untouched by the caller, until wait() returns.
    void close(platform::File& file, std::string name);
    // Removes the entry `name` of `folder` (a staged name the file no longer needs); one that stays goes
    // with its folder. The folder stays open until wait() returns.
    void remove(const platform::Folder& folder, std::string name);
    // Waits until every file handed over is closed: the first whose close failed (a close that fails can
    // mean bytes that never arrived, on a network file system), or an empty detail.
    FailureDetail wait();

private:
    struct Handed {
        platform::File* file; // or, when null, the entry `name` of `folder` to remove
        std::string name;
        const platform::Folder* folder = nullptr;
    };
    void gather(Handed handed);
    void work(std::stop_token stop);
    void handOver(std::unique_lock<std::mutex>& lock);

    std::mutex m_mutex;
    std::condition_variable_any m_handed;
    std::condition_variable m_done;
    std::vector<Handed> m_gathered; // this side's batch, not yet handed over
    std::vector<Handed> m_queue;
    bool m_busy = false;
    FailureDetail m_failure;
    std::jthread m_thread; // last: started when everything it uses is in place
};

} // namespace pelk
