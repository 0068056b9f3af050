#include "platform/interruption.h"

#include <atomic>
#include <csignal>

#include <fcntl.h>
#include <io.h>

#include "win32.h"

namespace pelk::platform {
namespace {

std::atomic<int> g_signal{0};
int g_notifier[2] = {-1, -1};

void Record(int signal)
{
    int none = 0;
    g_signal.compare_exchange_strong(none, signal);
    if (g_notifier[1] >= 0) {
        const char byte = 1;
        ::_write(g_notifier[1], &byte, 1);
    }
}

// The C run-time's signals (raise(), and SIGTERM, which only raise() sends on Windows), recorded as on other
// systems; the run-time takes the handler away before it calls it, so it puts itself back.
extern "C" void RecordSignal(int signal)
{
    std::signal(signal, RecordSignal);
    Record(signal == SIGBREAK ? SIGINT : signal);
}

// Runs on a thread of its own that the system starts for each console event.
BOOL WINAPI RecordConsoleEvent(DWORD event)
{
    // Ctrl+C, Ctrl+Break and closing the console all stop a run as an interrupt does.
    Record(SIGINT);
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        // The process ends when this returns: wait for the run to remove what it wrote and exit, until the
        // system's own deadline ends the process.
        Sleep(INFINITE);
    }
    return TRUE;
}

} // namespace

void InstallInterruptHandlers()
{
    if (g_notifier[0] < 0 && ::_pipe(g_notifier, 64, _O_BINARY | _O_NOINHERIT) != 0)
        g_notifier[0] = g_notifier[1] = -1;
    for (int signal : {SIGINT, SIGTERM, SIGBREAK})
        std::signal(signal, RecordSignal);
    SetConsoleCtrlHandler(RecordConsoleEvent, TRUE);
}

int InterruptingSignal()
{
    return g_signal.load(std::memory_order_relaxed);
}

int InterruptNotifier()
{
    return g_notifier[0];
}

void Interrupt(int signal)
{
    int none = 0;
    g_signal.compare_exchange_strong(none, signal);
}

void ClearInterruption()
{
    g_signal.store(0);
    // An anonymous pipe cannot be read without waiting: drain only what it holds.
    DWORD waiting = 0;
    char drain[64];
    while (g_notifier[0] >= 0 && PeekNamedPipe(windows::HandleOf(g_notifier[0]), nullptr, 0, nullptr, &waiting, nullptr) &&
           waiting > 0)
        ::_read(g_notifier[0], drain, waiting < sizeof drain ? waiting : sizeof drain);
}

} // namespace pelk::platform
