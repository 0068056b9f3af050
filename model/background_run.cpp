/*
 * Runs a job on its own thread and returns its message through wait, which joins before it reads
 * the outcome.
 */
#include "model/background_run.h"

#include <csignal>

#include "platform/interruption.h"

namespace pelk::model {

// m_thread is the last member, so m_ended and m_outcome are initialised before the thread can
// write them.
BackgroundRun::BackgroundRun(RunJob job, const DisplaySinks& sinks, std::function<void()> ended)
    : m_thread([this, job = std::move(job), sinks, ended = std::move(ended)] {
        m_outcome = job(sinks);
        m_ended = true;
        if (ended)
            ended();
    })
{
}

BackgroundRun::~BackgroundRun()
{
    if (!m_ended)
        stop();
    wait();
}

void BackgroundRun::stop()
{
    platform::Interrupt(SIGTERM);
}

MessageId BackgroundRun::wait()
{
    if (m_thread.joinable())
        m_thread.join();
    return m_outcome;
}

} // namespace pelk::model
