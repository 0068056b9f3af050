#include "progress_line.h"

#include <algorithm>
#include <cstdio>

#include "engine/messages/status_messages.h"
#include "platform/terminal.h"

namespace pelk::cli {
namespace {

ProgressLine::Terminal StandardError()
{
    return {StandardErrorColumns,
            [](std::string_view bytes) {
                std::fwrite(bytes.data(), 1, bytes.size(), stderr);
                std::fflush(stderr);
            },
            ProgressLine::Clock::now};
}

} // namespace

std::size_t StandardErrorColumns()
{
    return platform::StandardErrorColumns();
}

void BarSink::setRange(std::uint16_t upper)
{
    m_upper = upper;
    m_line.changed();
}

void BarSink::setPosition(std::int64_t position)
{
    m_position = position;
    m_line.changed();
}

double BarSink::fraction() const
{
    // An empty range, or a position beyond it, shows a full bar.
    if (m_upper == 0 || m_position >= m_upper)
        return m_position > 0 || m_upper == 0 ? 1.0 : 0.0;
    return std::max<double>(0.0, static_cast<double>(m_position) / m_upper);
}

ProgressLine::ProgressLine(Activity activity) : ProgressLine(activity, StandardError()) {}

ProgressLine::ProgressLine(Activity activity, Terminal terminal)
    : m_activity(activity)
    , m_terminal(std::move(terminal))
    , m_total(*this)
    , m_piece(*this)
{
    TakeWindowChange(); // a change before the first drawing is read with it
}

ProgressLine::~ProgressLine()
{
    finish();
}

bool ProgressLine::TakeWindowChange()
{
    return platform::WindowChangeWatch::TakeChange();
}

void ProgressLine::transferBegun(std::uint64_t totalBytes, std::int64_t pieceCount)
{
    m_bytesKnown = true;
    m_totalBytes = totalBytes;
    m_pieceCount = pieceCount;
    m_begun = m_terminal.now();
    changed();
}

void ProgressLine::pieceBegun(std::int64_t n)
{
    m_pieceNumber = n;
    changed();
}

void ProgressLine::bytesMoved(std::uint64_t doneBytes)
{
    m_doneBytes = doneBytes;
    changed();
}

void ProgressLine::transferEnded()
{
    finish();
}

ProgressState ProgressLine::state() const
{
    ProgressState state;
    state.activity = m_activity;
    state.bytesKnown = m_bytesKnown;
    if (!m_bytesKnown) {
        // The upper bar counts pieces; the lower one fills within a piece but says nothing of its share.
        state.fraction = m_total.fraction();
        return state;
    }
    state.piece = m_pieceNumber;
    state.pieceCount = m_pieceCount;
    state.doneBytes = m_doneBytes;
    state.totalBytes = m_totalBytes;
    state.fraction = m_totalBytes == 0 ? 1.0 : static_cast<double>(m_doneBytes) / static_cast<double>(m_totalBytes);
    const std::chrono::duration<double> elapsed = m_terminal.now() - m_begun;
    if (elapsed >= kRedrawInterval && m_doneBytes > 0)
        state.bytesPerSecond = static_cast<double>(m_doneBytes) / elapsed.count();
    return state;
}

void ProgressLine::changed()
{
    if (m_finished)
        return;
    // Nothing is drawn until bytes move: a run refused at its checks leaves the screen alone.
    const bool moving = m_bytesKnown ? m_doneBytes > 0 || m_pieceNumber > 0 : m_total.moved() || m_piece.moved();
    if (!moving)
        return;
    const Clock::time_point now = m_terminal.now();
    if (m_lastDrawn && now - *m_lastDrawn < kRedrawInterval)
        return;
    if (m_columns == 0 || TakeWindowChange())
        m_columns = m_terminal.columns();
    // One column stays free: a line that fills the last column wraps on some terminals.
    std::string text = ProgressText(state(), m_columns > 1 ? m_columns - 1 : 1, CurrentLanguage());
    m_lastDrawn = now;
    if (text == m_drawn)
        return;
    m_terminal.write("\r" + text + "\033[K");
    m_drawn = std::move(text);
}

void ProgressLine::clear()
{
    if (m_drawn.empty())
        return;
    m_terminal.write("\r\033[K");
    m_drawn.clear();
}

void ProgressLine::finish()
{
    clear();
    m_finished = true;
}

} // namespace pelk::cli
