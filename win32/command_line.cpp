/*
 * Cuts the program's name off a command line by moving one index past the name and then past the
 * blanks.
 */
#include "command_line.h"

namespace pelk::win32 {

std::wstring CommandLineTail(std::wstring_view commandLine)
{
    std::size_t at = 0;
    if (!commandLine.empty() && commandLine[0] == L'"') {
        at = commandLine.find(L'"', 1);
        // Without a closing quote the whole line counts as the name, and the tail is empty.
        at = at == std::wstring_view::npos ? commandLine.size() : at + 1;
    } else {
        while (at < commandLine.size() && commandLine[at] != L' ' && commandLine[at] != L'\t')
            ++at;
    }
    while (at < commandLine.size() && (commandLine[at] == L' ' || commandLine[at] == L'\t'))
        ++at;
    return std::wstring(commandLine.substr(at));
}

} // namespace pelk::win32
