/*
 * Collects files to close and names to remove in a batch, passes full batches to a queue under the
 * mutex, and lets one thread work through them. wait() passes on a partial batch too, then blocks
 * until the queue is empty and the thread idle. The batch itself has no lock, so calls must come
 * from one thread at a time.
 */
#include "engine/publish/file_closer.h"

#include <cerrno>
#include <iterator>
#include <utility>

namespace pelk {
FileCloser::FileCloser() : m_thread([this](std::stop_token stop) { work(stop); }) {}

FileCloser::~FileCloser()
{
    // Hands over a batch of fewer than kBatch, which the thread would otherwise never see.
    wait();
    m_thread.request_stop();
}

void FileCloser::close(platform::File& file, std::string name)
{
    gather({&file, std::move(name)});
}

void FileCloser::remove(const platform::Folder& folder, std::string name)
{
    gather({nullptr, std::move(name), &folder});
}

void FileCloser::gather(Handed handed)
{
    m_gathered.push_back(std::move(handed));
    if (m_gathered.size() >= kBatch) {
        std::unique_lock lock(m_mutex);
        handOver(lock);
    }
}

void FileCloser::handOver(std::unique_lock<std::mutex>& lock)
{
    if (m_gathered.empty())
        return;
    m_queue.insert(m_queue.end(), std::make_move_iterator(m_gathered.begin()),
                   std::make_move_iterator(m_gathered.end()));
    m_gathered.clear();
    lock.unlock();
    m_handed.notify_one();
    lock.lock();
}

FailureDetail FileCloser::wait()
{
    std::unique_lock lock(m_mutex);
    handOver(lock);
    m_done.wait(lock, [&] { return m_queue.empty() && !m_busy; });
    return m_failure;
}

void FileCloser::work(std::stop_token stop)
{
    std::vector<Handed> turn;
    std::unique_lock lock(m_mutex);
    while (m_handed.wait(lock, stop, [&] { return !m_queue.empty(); })) {
        turn.swap(m_queue);
        // Set before unlocking: the swap has emptied the queue, and wait() would otherwise return
        // with files still being closed.
        m_busy = true;
        lock.unlock();
        FailureDetail failure;
        for (const Handed& handed : turn) {
            if (!handed.file) {
                handed.folder->remove(handed.name);
                continue;
            }
            // An empty file name stands for no failure, so the first one is kept while the later
            // closes still run.
            if (const platform::Done closed = handed.file->close(); !closed && failure.file.empty())
                failure = {handed.name, closed.error};
        }
        turn.clear();
        lock.lock();
        m_busy = false;
        if (m_failure.file.empty())
            m_failure = failure;
        if (m_queue.empty())
            m_done.notify_all();
    }
}

} // namespace pelk
