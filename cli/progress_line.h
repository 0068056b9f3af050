#pragma once

// The one progress line pelk-cli keeps on a terminal during a run. It follows the run's bytes when the
// engine reports them (TransferSink) and the two bars' fractions otherwise, fits the terminal's width (read
// again after SIGWINCH), is redrawn at most ten times a second, and is drawn only once bytes move.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/messages/display_sinks.h"
#include "platform/terminal.h"
#include "progress_text.h"

namespace pelk::cli {

class ProgressLine;

// One of the two bars, kept as a fraction for the line.
class BarSink final : public ProgressSink {
public:
    explicit BarSink(ProgressLine& line) : m_line(line) {}
    void setRange(std::uint16_t upper) override;
    void setPosition(std::int64_t position) override;

    double fraction() const; // in [0, 1]
    bool moved() const { return m_position > 0; }

private:
    ProgressLine& m_line;
    std::uint16_t m_upper = 100;
    std::int64_t m_position = 0;
};

class ProgressLine final : public TransferSink {
public:
    using Clock = std::chrono::steady_clock;
    struct Terminal {
        std::function<std::size_t()> columns;        // the terminal's width
        std::function<void(std::string_view)> write; // raw bytes to the terminal
        std::function<Clock::time_point()> now = Clock::now;
    };
    static constexpr Clock::duration kRedrawInterval = std::chrono::milliseconds(100);

    // Draws on standard error, which must be a terminal.
    explicit ProgressLine(Activity activity);
    ProgressLine(Activity activity, Terminal terminal);
    ~ProgressLine() override;
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    BarSink& total() { return m_total; }
    BarSink& piece() { return m_piece; }

    void transferBegun(std::uint64_t totalBytes, std::int64_t pieceCount) override;
    void pieceBegun(std::int64_t n) override;
    void bytesMoved(std::uint64_t doneBytes) override;
    void transferEnded() override;

    // Something changed; redraws when the last drawing is old enough.
    void changed();
    // Takes the line off the screen, so that other output starts at the left edge; the next change may
    // draw it again.
    void clear();
    // Clears the line for good: nothing is drawn after this.
    void finish();

    // Whether the window changed size since the last call; changes are watched while a line lives.
    static bool TakeWindowChange();

private:
    ProgressState state() const;

    Activity m_activity;
    Terminal m_terminal;
    BarSink m_total;
    BarSink m_piece;
    bool m_bytesKnown = false;
    bool m_finished = false;
    std::uint64_t m_totalBytes = 0;
    std::uint64_t m_doneBytes = 0;
    std::int64_t m_pieceCount = 0;
    std::int64_t m_pieceNumber = 0;
    Clock::time_point m_begun;
    std::optional<Clock::time_point> m_lastDrawn;
    std::size_t m_columns = 0;
    std::string m_drawn;
    platform::WindowChangeWatch m_windowChanges;
};

// The width of the terminal on standard error; 80 when it cannot be read.
std::size_t StandardErrorColumns();

} // namespace pelk::cli
