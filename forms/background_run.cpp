/*
 * Runs a job on another thread while the interface thread waits in an event loop of its own, so
 * that windows still repaint although the caller has not got control back. RunInBackground()
 * blocks input, raises the flag, starts the run and loops until the run's callback posts a quit.
 * Handlers called from inside that loop can use the flag through IsRunInProgress() and StopRun().
 */
#include "background_run.h"

#include <csignal>

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>

#include "forms/run_display.h"
#include "model/background_run.h"
#include "model/run_report.h"
#include "platform/interruption.h"

namespace pelk {
namespace {

bool g_running = false; // touched on the interface thread only

// Swallows the input of every window while it is installed. Close requests are no input: they pass.
class InputBlock final : public QObject {
public:
    // A filter on the application object sees the events of the interface thread's objects before
    // they do, so one filter serves every window.
    InputBlock() { QCoreApplication::instance()->installEventFilter(this); }
    ~InputBlock() override { QCoreApplication::instance()->removeEventFilter(this); }
    InputBlock(const InputBlock&) = delete;
    InputBlock& operator=(const InputBlock&) = delete;

protected:
    // True ends the event here; false lets it go on to its receiver.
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

void RunInBackground(const model::RunJob& job, RunReport& report, RunDisplay& display)
{
    const InputBlock block;
    g_running = true;
    QEventLoop loop;
    {
        // The quit is posted, not called: a quit() before exec() would be lost, while a posted one
        // waits for the loop, so even a job that ends at once ends it. The loop is declared
        // outside this block so that it outlives the run that refers to it.
        model::BackgroundRun run(job, report.sinks(), [&loop] {
            QMetaObject::invokeMethod(
                &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
        });
        display.start();
        loop.exec();
        // Left early, the loop means the program is quitting: the run stops, and is waited for either way.
    }
    // Lowered only after the block above has destroyed the run.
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
