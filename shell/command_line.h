#pragma once

// The file named on the command line.

#include <QByteArray>

#include "language/language.h"

namespace pelk {

// What `pelk --help` or `pelk --version` prints instead of opening the window, in `language`; empty for any
// other tail. Only the word alone asks: a file of that name is ./--help.
QByteArray ProgramInformation(const QByteArray& tail, Language language);

// The path that the command-line tail names: the whole tail (the words joined by one blank, so a path with
// blanks that the shell passed as one word arrives whole), without one pair of double quotes around it, as a
// user may write them to keep such a path together.
QByteArray CommandLinePath(const QByteArray& tail);

// What Qt is given of the command line: the program's name alone. The program has no options but the two
// above, so every other word after the name belongs to the file hand-off, "-reverse" or "-platform" too; Qt
// reaches the display through the environment (DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM).
class QtArguments {
public:
    explicit QtArguments(char* programName) : m_argv{programName, nullptr} {}
    QtArguments(const QtArguments&) = delete;
    QtArguments& operator=(const QtArguments&) = delete;

    // Both live as long as this object; QApplication keeps them.
    int& argc() { return m_argc; }
    char** argv() { return m_argv; }

private:
    int m_argc = 1;
    char* m_argv[2];
};

} // namespace pelk
