#pragma once

// Runs what the command line asked for through the engine, with the terminal's displays.

#include "command_line.h"
#include "outcome.h"

namespace pelk::cli {

// Runs `options.command` (not Command::None). Status texts go to standard output as the run shows them;
// the progress line to standard error when that is a terminal. The caller reports the outcome.
RunOutcome RunCommand(const Options& options);

} // namespace pelk::cli
