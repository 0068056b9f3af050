/*
 * Runs a job on a worker thread while the interface thread waits in a nested event loop, with an
 * application-wide filter dropping input. The worker reports through the report's sinks, and its
 * last act is to post the loop's exit. The interface thread then joins it and lets the display
 * show what is left. g_running marks the span in which StopRun() has an effect.
 */
#include "background_run.h"

#include <atomic>
#include <csignal>
#include <thread>

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>

#include "forms/run_display.h"
#include "forms/run_report.h"
#include "platform/interruption.h"

namespace pelk {
namespace {

bool g_running = false; // touched on the interface thread only

// Swallows the input of every window while it is installed. Close requests are no input: they pass.
class InputBlock final : public QObject {
public:
    InputBlock() { QCoreApplication::instance()->installEventFilter(this); }
    ~InputBlock() override { QCoreApplication::instance()->removeEventFilter(this); }
    InputBlock(const InputBlock&) = delete;
    InputBlock& operator=(const InputBlock&) = delete;

protected:
    // Returning true ends the event before its receiver sees it; timers, paints and the posted
    // loop exit give false and go on.
    bool eventFilter(QObject*, QEvent* event) override { return IsInput(event->type()); }

private:
    static bool IsInput(QEvent::Type type)
    {
        switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::NonClientAreaMouseMove:
        case QEvent::HoverEnter:
        case QEvent::HoverLeave:
        case QEvent::HoverMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::DragLeave:
        case QEvent::Drop:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::Gesture:
            return true;
        default:
            return false;
        }
    }
};

} // namespace

void RunInBackground(const std::function<void(const DisplaySinks&)>& job, RunReport& report, RunDisplay& display)
{
    // Declared first and so destroyed last: input stays blocked until the final display update is
    // done.
    const InputBlock block;
    g_running = true;
    QEventLoop loop;
    std::atomic<bool> ended{false};
    std::thread worker([&] {
        job(report.sinks());
        ended = true;
        // Queued, because quit() has no effect before exec(): a job that ends at once leaves its
        // exit waiting in the queue. ended is set first, so a normal exit is not taken for an
        // early one.
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    display.start();
    loop.exec();
    if (!ended)
        StopRun(); // the loop was left early: the program is quitting
    // The worker uses loop, ended, job and report by reference, so it must be over before this
    // function returns.
    worker.join();
    g_running = false;
    display.finish();
}

bool IsRunInProgress()
{
    return g_running;
}

void StopRun()
{
    if (g_running)
        platform::Interrupt(SIGTERM);
}

} // namespace pelk
