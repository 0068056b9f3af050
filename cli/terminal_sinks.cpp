#include "terminal_sinks.h"

#include <cstdio>

#include "engine/messages/display_text.h"
#include "progress_line.h"
#include "run_texts.h"

namespace pelk::cli {

void StatusPrinter::print(const std::string& line)
{
    if (m_progress != nullptr && m_sharesTerminal)
        m_progress->clear();
    const std::string shown = EscapedForDisplay(line);
    std::fwrite(shown.data(), 1, shown.size(), stdout);
    std::fputc('\n', stdout);
    if (m_progress != nullptr)
        std::fflush(stdout); // before the line is drawn again under it
}

void StatusPrinter::showStatus(const std::string& text)
{
    if (!text.empty() && m_verbosity == Verbosity::Verbose)
        print(text);
}

void StatusPrinter::showMessage(MessageId id, std::string_view insert)
{
    if (id == MessageId::IDS_DRIVESPACE) {
        // The engine's own figure, measured through the folder it writes into: one figure for the run.
        m_freeBytes = InsertedNumber(insert);
        if (m_verbosity == Verbosity::Verbose)
            print(FreeSpaceLine(m_freeBytes));
        return;
    }
    if (id == MessageId::IDS_SETENDUNCHECKED) { // a warning, on standard error with the failures
        if (m_warns)
            warn(RunMessageText(id, insert, NamedFile::Piece));
        return;
    }
    // Only the last message is the outcome: one before it is a line of the run's report (verify's pieces).
    if (m_last && m_verbosity != Verbosity::Quiet)
        print(IsAboutInsertedPiece(*m_last) ? PieceVerdictLine(*m_last, m_lastInsert)
                                            : RunMessageText(*m_last, m_lastInsert, NamedFile::Piece));
    m_last = id;
    m_lastInsert = insert;
}

void StatusPrinter::warn(const std::string& line)
{
    if (m_progress != nullptr)
        m_progress->clear();
    std::fflush(stdout);
    const std::string shown = "pelk-cli: " + EscapedForDisplay(line) + "\n";
    std::fwrite(shown.data(), 1, shown.size(), stderr);
}

void StatusPrinter::finish()
{
    if (m_progress != nullptr)
        m_progress->finish();
    if (m_last && IsSuccess(*m_last) && m_verbosity != Verbosity::Quiet)
        print(RunMessageText(*m_last, m_lastInsert, NamedFile::Piece));
    std::fflush(stdout);
}

} // namespace pelk::cli
