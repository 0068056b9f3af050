#pragma once

// The status display of the command-line program. Standard output carries what was asked for: the outcome
// of a run that did it ("finished"), verify's line per piece, and with -v the free space and the name of
// each file as it is written. A failure leaves standard output alone: the caller words it on standard error.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/messages/status_messages.h"

namespace pelk::cli {

class ProgressLine;

enum class Verbosity { Quiet, Normal, Verbose };

class StatusPrinter final : public MessageSink {
public:
    // `progress` (may be null) is taken off the screen before each text when both share a terminal.
    // Warnings go to standard error unless `warns` is false (-q), even when standard output carries data.
    StatusPrinter(Verbosity verbosity, ProgressLine* progress, bool sharesTerminal, bool warns = true)
        : m_verbosity(verbosity)
        , m_progress(progress)
        , m_sharesTerminal(sharesTerminal)
        , m_warns(warns)
    {
    }
    void showStatus(const std::string& text) override;
    void showMessage(MessageId id, std::string_view insert) override;

    // Takes the progress line away for good and prints a successful outcome unless quiet.
    void finish();
    // The message the run ended with, and its insert.
    std::optional<MessageId> outcome() const { return m_last; }
    const std::string& outcomeInsert() const { return m_lastInsert; }
    // The free space the run measured in the folder it writes into (IDS_DRIVESPACE); 0 before it did.
    std::uint64_t freeBytes() const { return m_freeBytes; }

private:
    void print(const std::string& line);
    void warn(const std::string& line);

    Verbosity m_verbosity;
    ProgressLine* m_progress;
    bool m_sharesTerminal;
    bool m_warns;
    std::optional<MessageId> m_last;
    std::string m_lastInsert;
    std::uint64_t m_freeBytes = 0;
};

} // namespace pelk::cli
