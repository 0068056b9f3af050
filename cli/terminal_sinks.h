#pragma once

// The status display of the command-line program: every status text on its own line of standard output.

#include <string>

#include "engine/display_sinks.h"

namespace pelk::cli {

class ProgressLine;

class StatusPrinter final : public StatusSink {
public:
    // `progress` (may be null) is taken off the screen before each text when both share a terminal.
    StatusPrinter(bool quiet, ProgressLine* progress, bool sharesTerminal)
        : m_quiet(quiet)
        , m_progress(progress)
        , m_sharesTerminal(sharesTerminal)
    {
    }
    void showStatus(const std::string& text) override;

    // Takes the progress line away for good and, in quiet mode, prints the last text.
    void finish();
    const std::string& lastText() const { return m_last; }

private:
    bool m_quiet;
    ProgressLine* m_progress;
    bool m_sharesTerminal;
    std::string m_last;
};

} // namespace pelk::cli
