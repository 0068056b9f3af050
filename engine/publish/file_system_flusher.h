#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/folder.h"

namespace pelk {

// Flushes a folder's file system on a thread of its own whenever asked, so that the run goes on feeding
// its writers while the disk catches up; the last flush, made by the caller, then finds little left.
// Requests made while a flush is under way are served by one more flush after it.
class FileSystemFlusher {
public:
    // `folder` stays open for the flusher's life.
    explicit FileSystemFlusher(const platform::Folder& folder);
    // Waits for the flush under way, if any.
    ~FileSystemFlusher();
    FileSystemFlusher(const FileSystemFlusher&) = delete;
    FileSystemFlusher& operator=(const FileSystemFlusher&) = delete;

    // Asks for a flush without waiting for it.
    void request();
    // Waits until no flush is asked for or under way: 0, or the errno of the first flush that failed.
    // A failure is told here because the file system tells it only once, to the flush that met it.
    int wait();

private:
    void work(std::stop_token stop);

    const platform::Folder& m_folder;
    std::mutex m_mutex;
    std::condition_variable_any m_asked;
    std::condition_variable m_idle;
    bool m_requested = false;
    bool m_busy = false;
    int m_error = 0;
    std::jthread m_thread; // last: started when everything it uses is in place
};

} // namespace pelk
