#pragma once

// A command's run on a thread of its own, so that a window goes on painting and answering its window
// manager meanwhile. The front end starts the run, shows what the run's report holds, takes no input until
// it has ended, and stops it when the window is closed.

#include <atomic>
#include <functional>
#include <thread>

#include "model/run_job.h"

namespace pelk::model {

class BackgroundRun {
public:
    // Starts `job` with `sinks` at once; `ended` is called on the run's thread after the job has returned,
    // as the last thing the thread does with this object's state.
    BackgroundRun(RunJob job, const DisplaySinks& sinks, std::function<void()> ended);
    // Stops the run if it has not ended and waits for it.
    ~BackgroundRun();
    BackgroundRun(const BackgroundRun&) = delete;
    BackgroundRun& operator=(const BackgroundRun&) = delete;

    // Asks the run to stop as SIGTERM would stop it: it removes what it wrote and shows "interrupted".
    void stop();
    // Waits for the run's thread; then the message it ended with.
    MessageId wait();

private:
    std::atomic<bool> m_ended{false};
    MessageId m_outcome{};
    std::thread m_thread;
};

} // namespace pelk::model
