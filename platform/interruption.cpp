/*
 * Turns stop signals into a flag that a run can poll and a byte in a pipe that an event loop can
 * wait on. The handler and Interrupt() set the same flag, and the first signal stays in it until
 * ClearInterruption() resets the flag and drains the pipe.
 */
#include "interruption.h"

#include <atomic>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace pelk::platform {
namespace {

std::atomic<int> g_signal{0};
int g_notifier[2] = {-1, -1};

static_assert(std::atomic<int>::is_always_lock_free, "the handler stores the signal without a lock");

extern "C" void RecordSignal(int signal)
{
    // The interrupted code may be about to read errno, which write() can change.
    const int saved = errno;
    int none = 0;
    // Replaces only a 0: SIGTERM after SIGINT leaves SIGINT recorded.
    g_signal.compare_exchange_strong(none, signal);
    if (g_notifier[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t ignored = ::write(g_notifier[1], &byte, 1);
    }
    errno = saved;
}

} // namespace

void InstallInterruptHandlers()
{
    // Neither end blocks, so a full pipe cannot stall the handler, nor an empty one the drain. A
    // repeated call keeps the open pipe.
    if (g_notifier[0] < 0 && ::pipe2(g_notifier, O_CLOEXEC | O_NONBLOCK) != 0)
        g_notifier[0] = g_notifier[1] = -1;

    struct sigaction record {};
    record.sa_handler = RecordSignal;
    sigemptyset(&record.sa_mask);
    record.sa_flags = 0; // no SA_RESTART: a waiting call returns with EINTR and the run looks at the flag
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signal, &record, nullptr);

    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (int signal : {SIGPIPE, SIGXFSZ})
        ::sigaction(signal, &ignore, nullptr);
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
    char drain[64];
    while (g_notifier[0] >= 0 && ::read(g_notifier[0], drain, sizeof drain) > 0) {
    }
}

} // namespace pelk::platform
