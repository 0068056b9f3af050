#include "outcome.h"

#include <cstring>

#include "engine/display_text.h"

namespace pelk::cli {

std::string OutcomeLine(const RunOutcome& outcome)
{
    if (outcome.finished)
        return {};
    std::string line = "pelk-cli: " + outcome.message;
    // A message that names its file already says it once.
    if (!outcome.detail.file.empty() && outcome.message.find(outcome.detail.file) == std::string::npos)
        line += ": " + outcome.detail.file;
    if (outcome.detail.error != 0)
        line += std::string(": ") + std::strerror(outcome.detail.error);
    return EscapedForDisplay(line);
}

int ExitStatus(const RunOutcome& outcome)
{
    if (outcome.signal > 0)
        return kExitSignalBase + outcome.signal;
    return outcome.finished ? kExitFinished : kExitFailed;
}

} // namespace pelk::cli
