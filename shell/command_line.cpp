/*
 * Takes one enclosing pair of double quotes off the command-line tail.
 */
#include "command_line.h"

namespace pelk {

QByteArray CommandLinePath(const QByteArray& tail)
{
    // A lone quote both starts and ends the tail; the size check keeps it.
    if (tail.size() >= 2 && tail.startsWith('"') && tail.endsWith('"'))
        return tail.mid(1, tail.size() - 2);
    return tail;
}

} // namespace pelk
