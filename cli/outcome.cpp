/*
 * Words a run's outcome for standard error and maps it to an exit status.
 */
#include "outcome.h"

#include "engine/messages/display_text.h"
#include "texts.h"

namespace pelk::cli {

std::string OutcomeLine(const RunOutcome& outcome)
{
    if (outcome.finished || outcome.closedPipe)
        return {};
    std::string line = "pelk-cli: " + outcome.message;
    if (!outcome.detail.file.empty())
        line += ": " + outcome.detail.file;
    if (outcome.detail.error != 0)
        line += ": " + ErrorText(outcome.detail.error);
    // Escaping comes last, so it covers the message, file name and error text together.
    return EscapedForDisplay(line);
}

int ExitStatus(const RunOutcome& outcome)
{
    // A signal outranks the other fields: signal 2 gives 130.
    if (outcome.signal > 0)
        return kExitSignalBase + outcome.signal;
    if (outcome.closedPipe)
        return kExitClosedPipe;
    return outcome.finished ? kExitFinished : kExitFailed;
}

} // namespace pelk::cli
