/*
 * Carries a job on its own thread while the window polls what it has to show. The job writes
 * through the sinks into m_picture under m_mutex, picture() copies it out under the same lock, and
 * a posted message tells the window that the job has returned. The owner then calls join(), which
 * also takes the run out of g_runs.
 */
#include "background_run.h"

#include <atomic>
#include <csignal>

#include "platform/interruption.h"

namespace pelk::win32 {
namespace {

// Raised by start() and lowered by join(), so a run counts until its thread is joined, not just
// until its job returns.
std::atomic<int> g_runs{0};

} // namespace

// The three displays of the engine, drawing into the run's picture under its lock.
class BackgroundRun::Sinks final {
public:
    explicit Sinks(BackgroundRun& run) : m_status(run), m_total(run, true), m_piece(run, false) {}
    DisplaySinks sinks() { return {m_status, m_total, m_piece}; }

private:
    class Status final : public StatusSink {
    public:
        explicit Status(BackgroundRun& run) : m_run(run) {}
        void showStatus(const std::string& text) override
        {
            const std::lock_guard lock(m_run.m_mutex);
            m_run.m_picture.status = text;
        }

    private:
        BackgroundRun& m_run;
    };
    class Bar final : public ProgressSink {
    public:
        Bar(BackgroundRun& run, bool total) : m_run(run), m_total(total) {}
        void setRange(std::uint16_t upper) override
        {
            const std::lock_guard lock(m_run.m_mutex);
            (m_total ? m_run.m_picture.totalUpper : m_run.m_picture.pieceUpper) = upper;
        }
        void setPosition(std::int64_t position) override
        {
            const std::lock_guard lock(m_run.m_mutex);
            (m_total ? m_run.m_picture.totalPosition : m_run.m_picture.piecePosition) = position;
        }

    private:
        BackgroundRun& m_run;
        bool m_total;
    };
    Status m_status;
    Bar m_total;
    Bar m_piece;
};

BackgroundRun::~BackgroundRun()
{
    // Destroying a std::thread that is still joinable ends the program through std::terminate, so
    // the run is stopped and waited for first.
    if (m_thread.joinable()) {
        stop();
        join();
    }
}

void BackgroundRun::start(Job job, const RunPicture& start, HWND notify)
{
    // Needs no lock, because the thread that shares the picture does not exist yet.
    m_picture = start;
    // Cleared before the thread starts, so that a stop() asked of an earlier run does not carry
    // over to this one.
    platform::ClearInterruption();
    ++g_runs;
    m_thread = std::thread([this, job = std::move(job), notify] {
        Sinks sinks(*this);
        job(sinks.sinks());
        PostMessageW(notify, kRunEndedMessage, 0, 0);
    });
}

void BackgroundRun::stop()
{
    platform::Interrupt(SIGTERM);
}

void BackgroundRun::join()
{
    // Without this return a second join() would lower g_runs twice for one start().
    if (!m_thread.joinable())
        return;
    m_thread.join();
    --g_runs;
}

RunPicture BackgroundRun::picture()
{
    const std::lock_guard lock(m_mutex);
    return m_picture;
}

bool IsRunInProgress()
{
    return g_runs > 0;
}

} // namespace pelk::win32
