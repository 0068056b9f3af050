/*
 * Runs flushes on one thread that sleeps until m_requested is set; wait() blocks until that flag
 * and m_busy are both clear.
 */
#include "engine/publish/file_system_flusher.h"

#include <cerrno>

namespace pelk {

FileSystemFlusher::FileSystemFlusher(const platform::Folder& folder)
    : m_folder(folder)
    , m_thread([this](std::stop_token stop) { work(stop); })
{
}

FileSystemFlusher::~FileSystemFlusher()
{
    m_thread.request_stop();
    m_asked.notify_all();
}

void FileSystemFlusher::request()
{
    {
        const std::lock_guard lock(m_mutex);
        m_requested = true;
    }
    m_asked.notify_one();
}

int FileSystemFlusher::wait()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [&] { return !m_requested && !m_busy; });
    return m_error;
}

void FileSystemFlusher::work(std::stop_token stop)
{
    std::unique_lock lock(m_mutex);
    while (m_asked.wait(lock, stop, [&] { return m_requested; })) {
        // Cleared before the flush, so that a request made during it sets the flag again and is
        // served afterwards; three such requests share one flush.
        m_requested = false;
        m_busy = true;
        lock.unlock();
        const int error = m_folder.syncFileSystem().error;
        lock.lock();
        m_busy = false;
        // Keeps the first error, which later calls of wait() return again.
        if (m_error == 0)
            m_error = error;
        if (!m_requested)
            m_idle.notify_all();
    }
}

} // namespace pelk
