#pragma once

// What the command line asks of the terminal it runs in.

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace pelk::platform {

// The program's arguments in UTF-8, `argv` as given where arguments are bytes already. On Windows they are
// read from the wide command line, whatever the code page, with backslashes turned into slashes: both
// separate folders there, and the engine splits paths at slashes.
std::vector<std::string> ProgramArguments(int argc, char** argv);
// Makes a console show the UTF-8 the program writes (nothing to do where terminals take bytes).
void UseUtf8Console();

// Makes every line written to `stream` leave at once, for a program that follows the output. (Windows's C
// run-time has no line buffering: there the stream is unbuffered.)
void WriteLinesAtOnce(std::FILE* stream);

bool StandardOutputIsTerminal();
bool StandardErrorIsTerminal();
// The width of the terminal on standard error; 80 when it cannot be read.
std::size_t StandardErrorColumns();

// While one lives, changes of the terminal window's size are recorded (on POSIX systems SIGWINCH, caught
// without disturbing the run's calls).
class WindowChangeWatch {
public:
    WindowChangeWatch();
    ~WindowChangeWatch();
    WindowChangeWatch(const WindowChangeWatch&) = delete;
    WindowChangeWatch& operator=(const WindowChangeWatch&) = delete;

    // Whether the window may have changed size since the last call. Where the system sends no notice
    // (Windows), always true: the width is read again at each drawing.
    static bool TakeChange();

private:
    bool m_ownsSignal = false;
};

} // namespace pelk::platform
