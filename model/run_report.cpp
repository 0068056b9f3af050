/*
 * Keeps the reports a run makes on its own thread until the window takes them, each stamped with
 * the bytes moved so far. Status lines and both bars end in record, which appends under the lock
 * and wakes the window; bytesMoved only advances the stamp. Steady climbs of a bar are folded into
 * ramps, which takeUpTo splits again through ReachedInRamp.
 */
#include "model/run_report.h"

#include <algorithm>

namespace pelk {

RunReport::RunReport() : m_total(*this, Display::Total), m_piece(*this, Display::Piece) {}

void RunReport::Bar::setRange(std::uint16_t upper)
{
    m_report.record(m_display, Change::Range, upper);
}

void RunReport::Bar::setPosition(std::int64_t position)
{
    m_report.record(m_display, Change::Position, position);
}

void RunReport::showStatus(const std::string& text)
{
    record(Display::Status, Change::Text, 0, text);
}

void RunReport::transferBegun(std::uint64_t, std::int64_t)
{
    std::lock_guard lock(m_mutex);
    m_progress.begun = Clock::now();
}

void RunReport::pieceBegun(std::int64_t) {}

void RunReport::bytesMoved(std::uint64_t doneBytes)
{
    std::lock_guard lock(m_mutex);
    // The count never falls, so stamps in the queue never decrease and takeUpTo can stop at the
    // first entry beyond its limit.
    m_progress.movedBytes = std::max(m_progress.movedBytes, doneBytes);
}

void RunReport::transferEnded() {}

RunReport::Progress RunReport::progress() const
{
    std::lock_guard lock(m_mutex);
    return m_progress;
}

void RunReport::record(Display display, Change change, std::int64_t value, std::string text)
{
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        // Decided under the lock but called after it is released: a wake that took reports at once
        // would otherwise lock the mutex twice.
        wake = !m_woken && m_wake;
        m_woken = m_woken || wake;
        append(display, change, value, std::move(text));
    }
    if (wake)
        m_wake();
}

void RunReport::append(Display display, Change change, std::int64_t value, std::string text)
{
    const std::uint64_t bytes = m_progress.movedBytes;
    if (change == Change::Position && !m_pending.empty()) {
        Pending& last = m_pending.back();
        // Positions 5, 6, 7 stamped 100, 200, 300 become one entry: 6 sets stepBytes to 100, and 7
        // fits because 100 + 2 * 100 is 300.
        const bool nextOfRamp = last.display == display && last.change == Change::Position &&
                                value == last.value + static_cast<std::int64_t>(last.repeats) && bytes >= last.bytes;
        if (nextOfRamp && last.repeats == 1) {
            last.stepBytes = bytes - last.bytes;
            last.repeats = 2;
            return;
        }
        if (nextOfRamp && bytes == last.bytes + last.repeats * last.stepBytes) {
            ++last.repeats;
            return;
        }
    }
    Pending entry;
    entry.display = display;
    entry.change = change;
    entry.value = value;
    entry.text = std::move(text);
    entry.bytes = bytes;
    m_pending.push_back(std::move(entry));
}

std::uint64_t RunReport::ReachedInRamp(const Pending& ramp, std::uint64_t bytes)
{
    // Without a step all positions share one stamp, and the division below would be by zero.
    if (ramp.stepBytes == 0)
        return ramp.repeats;
    // Needs bytes at or above ramp.bytes, as takeUpTo checks, or the subtraction wraps. From 100
    // in steps of 100, 250 reaches (250 - 100) / 100 + 1 = 2 positions.
    return std::min(ramp.repeats, (bytes - ramp.bytes) / ramp.stepBytes + 1);
}

} // namespace pelk
