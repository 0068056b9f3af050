#include "terminal_sinks.h"

#include <cstdio>

#include "engine/display_text.h"
#include "progress_line.h"

namespace pelk::cli {

void StatusPrinter::showStatus(const std::string& text)
{
    if (text.empty())
        return;
    m_last = text;
    if (m_quiet)
        return;
    if (m_progress != nullptr && m_sharesTerminal)
        m_progress->clear();
    const std::string shown = EscapedForDisplay(text);
    std::fwrite(shown.data(), 1, shown.size(), stdout);
    std::fputc('\n', stdout);
    if (m_progress != nullptr)
        std::fflush(stdout); // before the line is drawn again under it
}

void StatusPrinter::finish()
{
    if (m_progress != nullptr)
        m_progress->finish();
    if (m_quiet && !m_last.empty())
        std::printf("%s\n", EscapedForDisplay(m_last).c_str());
    std::fflush(stdout);
}

} // namespace pelk::cli
