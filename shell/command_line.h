#pragma once

// The file named on the command line.

#include <QByteArray>

namespace pelk {

// The path that the command-line tail names: the whole tail (the words joined by one blank, so a path with
// blanks that the shell passed as one word arrives whole), without one pair of double quotes around it, as a
// user may write them to keep such a path together.
QByteArray CommandLinePath(const QByteArray& tail);

} // namespace pelk
