#include "terminal.h"

#include <atomic>
#include <csignal>

#include <sys/ioctl.h>
#include <unistd.h>

namespace pelk::platform {
namespace {

// Atomic, not a volatile sig_atomic_t: the signal may be handled on any of the run's threads.
std::atomic<int> g_windowChanged{0};
static_assert(std::atomic<int>::is_always_lock_free); // so that the handler may touch it
struct sigaction g_previousWinch {};

void OnWindowChange(int)
{
    g_windowChanged.store(1, std::memory_order_relaxed);
}

} // namespace

std::vector<std::string> ProgramArguments(int argc, char** argv)
{
    return {argv, argv + argc};
}

void UseUtf8Console() {}

void WriteLinesAtOnce(std::FILE* stream)
{
    std::setvbuf(stream, nullptr, _IOLBF, 0);
}

bool StandardOutputIsTerminal()
{
    return ::isatty(STDOUT_FILENO) == 1;
}

bool StandardErrorIsTerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}

std::size_t StandardErrorColumns()
{
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0)
        return 80;
    return size.ws_col;
}

WindowChangeWatch::WindowChangeWatch()
{
    struct sigaction action {};
    action.sa_handler = OnWindowChange;
    action.sa_flags = SA_RESTART; // the run's reads and writes go on undisturbed
    sigemptyset(&action.sa_mask);
    m_ownsSignal = ::sigaction(SIGWINCH, &action, &g_previousWinch) == 0;
}

WindowChangeWatch::~WindowChangeWatch()
{
    if (m_ownsSignal)
        ::sigaction(SIGWINCH, &g_previousWinch, nullptr);
}

bool WindowChangeWatch::TakeChange()
{
    return g_windowChanged.exchange(0, std::memory_order_relaxed) != 0;
}

} // namespace pelk::platform
