#pragma once

#include <string>
#include <vector>

namespace pelk::test {

struct CommandResult {
    int exitCode = -1;  // -1 when it could not be started or did not exit normally
    std::string output; // its standard output
};

// Runs `argv` (the program found on PATH) in the current directory with standard input from /dev/null,
// its standard error passed through, and waits for it. Arguments go to the program as they are: names with
// blanks or line breaks need no quoting.
CommandResult RunCommand(const std::vector<std::string>& argv);

} // namespace pelk::test
