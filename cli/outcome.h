#pragma once

// How a pelk-cli run ended, the line it leaves on standard error, and its exit status.

#include <string>

#include "engine/messages/display_sinks.h"

namespace pelk::cli {

inline constexpr int kExitFinished = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitSignalBase = 128;
// What a shell reports for a tool that a closed pipe ended (128 + SIGPIPE), as `cat | head` gives.
inline constexpr int kExitClosedPipe = kExitSignalBase + 13;

struct RunOutcome {
    bool finished = false;
    std::string message;  // the outcome as pelk-cli words it, without the file
    FailureDetail detail; // file and errno, where the run knows them
    int signal = 0;       // the signal that stopped the run; 0 when none did
    bool closedPipe = false; // the reader of standard output went away: nothing to say, as for coreutils
};

// "pelk-cli: MESSAGE: FILE: REASON" (FILE and REASON only where known; REASON is strerror of the errno),
// without a line break. Empty for a finished run.
std::string OutcomeLine(const RunOutcome& outcome);

// 0 finished, 128 + n when signal n stopped the run, kExitClosedPipe for a closed pipe, 1 for every other
// outcome.
int ExitStatus(const RunOutcome& outcome);

} // namespace pelk::cli
