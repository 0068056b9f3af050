#pragma once

// What a run running on its own thread reports, kept for the window to show. The run writes through
// sinks(); the window takes the reports in the order they were made, each stamped with the bytes the run had
// moved when it made it, up to the bytes it chooses to show. Safe to use from the two threads at once.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "engine/messages/display_sinks.h"

namespace pelk {

class RunReport final : public StatusSink, public TransferSink {
public:
    using Clock = std::chrono::steady_clock;

    enum class Display { Status, Total, Piece };
    enum class Change { Text, Range, Position };
    struct Entry {
        Display display;
        Change change;
        std::int64_t value = 0; // a range's upper bound or a position
        std::string text;
    };
    // How far the run has got, for pacing what is shown.
    struct Progress {
        std::uint64_t movedBytes = 0;
        std::optional<Clock::time_point> begun; // when the first byte was about to move
    };

    RunReport();
    RunReport(const RunReport&) = delete;
    RunReport& operator=(const RunReport&) = delete;

    // The sinks a run reports through.
    DisplaySinks sinks() { return {*this, m_total, m_piece, this}; }
    // `wake` is called on the run's thread when a report arrives and the window has taken every report
    // since the last call: the window then knows there is something to show without looking.
    void setWake(std::function<void()> wake) { m_wake = std::move(wake); }

    Progress progress() const;
    // Hands `show` every report stamped at or below `bytes`, oldest first, and forgets them.
    template <typename Show> void takeUpTo(std::uint64_t bytes, Show&& show)
    {
        std::lock_guard lock(m_mutex);
        m_woken = false;
        while (!m_pending.empty() && m_pending.front().bytes <= bytes) {
            Pending& front = m_pending.front();
            // Of a ramp's positions within reach only the last shows: they would all be painted at once.
            const std::uint64_t reached = ReachedInRamp(front, bytes);
            Entry shown = front;
            shown.value += static_cast<std::int64_t>(reached - 1);
            show(std::as_const(shown));
            if (reached < front.repeats) {
                front.value += static_cast<std::int64_t>(reached);
                front.bytes += reached * front.stepBytes;
                front.repeats -= reached;
                continue;
            }
            m_pending.pop_front();
        }
    }

    void showStatus(const std::string& text) override;
    void transferBegun(std::uint64_t totalBytes, std::int64_t pieceCount) override;
    void pieceBegun(std::int64_t n) override;
    void bytesMoved(std::uint64_t doneBytes) override;
    void transferEnded() override;

private:
    // A report and the bytes moved when it was made. Consecutive positions of one bar that climb by one at
    // a steady distance in bytes are kept as one ramp: a piece of many blocks costs one entry, however far
    // the run is ahead of the window.
    struct Pending : Entry {
        std::uint64_t bytes = 0;
        std::uint64_t repeats = 1;
        std::uint64_t stepBytes = 0;
    };
    class Bar final : public ProgressSink {
    public:
        Bar(RunReport& report, Display display) : m_report(report), m_display(display) {}
        void setRange(std::uint16_t upper) override;
        void setPosition(std::int64_t position) override;

    private:
        RunReport& m_report;
        Display m_display;
    };

    void record(Display display, Change change, std::int64_t value, std::string text = {});
    void append(Display display, Change change, std::int64_t value, std::string text); // under the lock
    // How many of the ramp's positions are stamped at or below `bytes`; at least its first.
    static std::uint64_t ReachedInRamp(const Pending& ramp, std::uint64_t bytes);

    std::function<void()> m_wake;
    bool m_woken = false; // the wake was called and the window has not taken reports since
    mutable std::mutex m_mutex;
    std::deque<Pending> m_pending;
    Progress m_progress;
    Bar m_total;
    Bar m_piece;
};

} // namespace pelk
