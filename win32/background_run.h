#pragma once

// A division or recombination on a thread of its own, so that the window goes on painting and answering
// the system while it runs. The run reports into a shared state that the window shows in frames; when it
// ends, the window that started it receives kRunEndedMessage.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "win32/windows_api.h"

#include "engine/messages/display_sinks.h"

namespace pelk::win32 {

inline constexpr UINT kRunEndedMessage = WM_APP + 1;

// What a run has shown so far.
struct RunPicture {
    std::string status;
    std::uint16_t totalUpper = 100, pieceUpper = 100; // a progress bar's range starts at 0 .. 100
    std::int64_t totalPosition = 0, piecePosition = 0;
};

class BackgroundRun {
public:
    using Job = std::function<void(const DisplaySinks&)>;

    BackgroundRun() = default;
    BackgroundRun(const BackgroundRun&) = delete;
    BackgroundRun& operator=(const BackgroundRun&) = delete;
    ~BackgroundRun();

    // Starts `job` with sinks that draw into this run's picture, starting from `start`.
    void start(Job job, const RunPicture& start, HWND notify);
    // Asks the run to stop as an interrupt would: it removes what it wrote and shows "interrupted".
    void stop();
    // Waits for the run's thread once kRunEndedMessage has arrived.
    void join();
    RunPicture picture();

private:
    class Sinks;
    std::mutex m_mutex;
    RunPicture m_picture;
    std::thread m_thread;
};

// Whether a run is in progress in this program: its input is ignored meanwhile.
bool IsRunInProgress();

} // namespace pelk::win32
