/*
 * Fits the Windows command line and console to what portable callers expect: UTF-8 arguments and
 * output, and whether and how wide a terminal is there.
 */
#include "platform/terminal.h"

#include <algorithm>
#include <cstdlib>

#include <windows.h>

#include <shellapi.h>

#include "win32.h"

namespace pelk::platform {
namespace {

bool IsConsole(DWORD stream)
{
    // GetConsoleMode fails for a file or pipe, which tells a redirected stream from a console.
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(stream), &mode) != 0;
}

} // namespace

std::vector<std::string> ProgramArguments(int argc, char** argv)
{
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide)
        return {argv, argv + argc};
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) {
        std::string argument = windows::Narrow(wide[i]);
        // Argument 0 stays as it came; in the others C:\a\b becomes C:/a/b.
        if (i > 0)
            std::replace(argument.begin(), argument.end(), '\\', '/');
        arguments.push_back(std::move(argument));
    }
    LocalFree(wide);
    return arguments;
}

void UseUtf8Console()
{
    // The console is the user's: its code page is given back when the program ends.
    static const UINT previous = GetConsoleOutputCP();
    if (previous == CP_UTF8 || !SetConsoleOutputCP(CP_UTF8))
        return;
    // `previous` is static, so the lambda needs no capture, which atexit could not take.
    std::atexit([] { SetConsoleOutputCP(previous); });
}

void WriteLinesAtOnce(std::FILE* stream)
{
    // The Windows C run-time treats _IOLBF as full buffering, so only _IONBF gets lines out at
    // once.
    std::setvbuf(stream, nullptr, _IONBF, 0);
}

bool StandardOutputIsTerminal()
{
    return IsConsole(STD_OUTPUT_HANDLE);
}

bool StandardErrorIsTerminal()
{
    return IsConsole(STD_ERROR_HANDLE);
}

std::size_t StandardErrorColumns()
{
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info))
        return 80;
    // Both edges are inclusive: Left 0 and Right 79 make 80 columns.
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    return columns > 0 ? static_cast<std::size_t>(columns) : 80;
}

WindowChangeWatch::WindowChangeWatch() = default;
WindowChangeWatch::~WindowChangeWatch() = default;

bool WindowChangeWatch::TakeChange()
{
    return true;
}

} // namespace pelk::platform
