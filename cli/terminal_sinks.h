#pragma once

// Display sinks of the command-line program: status texts on standard output, both progress bars on one
// line of standard error when that is a terminal.

#include <cstdint>
#include <string>

#include "engine/display_sinks.h"

namespace pelk::cli {

class ProgressLine;

class BarSink final : public ProgressSink {
public:
    explicit BarSink(ProgressLine* line) : m_line(line) {}
    void setRange(std::uint16_t upper) override;
    void setPosition(std::int64_t position) override;

    // Filled fraction in [0, 1].
    double fraction() const;

private:
    ProgressLine* m_line;
    std::uint16_t m_upper = 100;
    std::int64_t m_position = 0;
};

// Draws "[#####-----] [##--------]" on standard error, redrawn only when a drawn cell changes.
class ProgressLine {
public:
    explicit ProgressLine(bool enabled) : m_enabled(enabled), m_total(this), m_piece(this) {}
    ~ProgressLine() { finish(); }

    BarSink& total() { return m_total; }
    BarSink& piece() { return m_piece; }

    void changed();
    // Clears the line so that other output starts at the left edge.
    void clear();
    void finish();

private:
    bool m_enabled;
    BarSink m_total;
    BarSink m_piece;
    std::string m_drawn;
};

class StatusPrinter final : public StatusSink {
public:
    StatusPrinter(bool quiet, ProgressLine& progress) : m_quiet(quiet), m_progress(progress) {}
    void showStatus(const std::string& text) override;

    // Prints the last text in quiet mode.
    void finish();
    const std::string& lastText() const { return m_last; }

private:
    bool m_quiet;
    ProgressLine& m_progress;
    std::string m_last;
};

} // namespace pelk::cli
