#include "run_display.h"

#include <algorithm>
#include <utility>

#include <QLabel>
#include <QProgressBar>
#include <QRegion>

#include "engine/messages/display_text.h"

namespace pelk {
namespace {

using Seconds = std::chrono::duration<double>;

// Ten frames a second keep a bar moving; a paint of the window costs up to a millisecond, which at a
// screen's frame rate was still a few percent of a fast division.
constexpr std::chrono::milliseconds kFrame{100};
// How far behind the run's bytes the display may fall: it then moves faster than the average to catch up.
constexpr Seconds kMostLag{2.0};

// A bound of 0 still needs a maximum of 1: Qt would animate a 0 .. 0 bar as "busy" instead of showing it.
int MaximumFor(int upper)
{
    return std::max(upper, 1);
}

} // namespace

RunDisplay::Bar::Bar(QProgressBar& bar) : control(bar), upper(std::clamp(bar.maximum(), 0, 0xFFFF)), value(bar.value())
{
}

void RunDisplay::Bar::take(RunReport::Change change, std::int64_t position)
{
    if (change == RunReport::Change::Range) {
        upper = static_cast<int>(position);
        value = std::clamp(value, 0, upper); // a new range keeps the position inside it
        return;
    }
    // A position beyond the bound is held at the bound: the bar is full.
    value = static_cast<int>(std::clamp<std::int64_t>(position, 0, upper));
}

bool RunDisplay::Bar::show()
{
    const int maximum = MaximumFor(upper);
    if (control.maximum() == maximum && control.minimum() == 0 && control.value() == value)
        return false;
    // A progress bar paints itself at once when its value changes; painted with the frame instead.
    control.setUpdatesEnabled(false);
    control.setRange(0, maximum);
    control.setValue(value);
    control.setUpdatesEnabled(true);
    return true;
}

RunDisplay::RunDisplay(RunReport& report, QLabel& statusLine, QProgressBar& total, QProgressBar& piece)
    : m_report(report)
    , m_statusLine(statusLine)
    , m_status(statusLine.text())
    , m_total(total)
    , m_piece(piece)
{
    m_frames.setInterval(kFrame);
    connect(&m_frames, &QTimer::timeout, this, [this] { frame(RunReport::Clock::now()); });
    // Until a frame has changed something, every report is looked at as it arrives.
    m_report.setWake([this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!m_shownAChange)
                    frame(RunReport::Clock::now());
            },
            Qt::QueuedConnection);
    });
}

void RunDisplay::start()
{
    m_frames.start();
}

std::uint64_t RunDisplay::dueBytes(const RunReport::Progress& progress, RunReport::Clock::time_point now) const
{
    if (!progress.begun || m_shownBytes >= progress.movedBytes)
        return progress.movedBytes;
    const double sinceBegun = std::max(Seconds(now - *progress.begun).count(), 1e-3);
    const auto frameBegan = m_lastFrame ? std::max(*m_lastFrame, *progress.begun) : *progress.begun;
    const double frame = std::max(Seconds(now - frameBegan).count(), 0.0);
    const double lag = static_cast<double>(progress.movedBytes - m_shownBytes);
    const double average = static_cast<double>(progress.movedBytes) / sinceBegun;
    const double advance = std::max(average * frame, lag * frame / kMostLag.count());
    return std::min(progress.movedBytes, m_shownBytes + static_cast<std::uint64_t>(advance));
}

void RunDisplay::frame(RunReport::Clock::time_point now)
{
    m_shownBytes = dueBytes(m_report.progress(), now);
    m_lastFrame = now;
    m_report.takeUpTo(m_shownBytes, [this](const RunReport::Entry& entry) { take(entry); });
    m_shownAChange = !showAll().empty() || m_shownAChange;
}

void RunDisplay::finish()
{
    m_frames.stop();
    m_report.takeUpTo(UINT64_MAX, [this](const RunReport::Entry& entry) { take(entry); });
    showAll();
    // One paint of the displays' area, changed now or not: the last frame's change may still wait for its
    // paint, which would then come only after the run has returned. Each paint of a window costs far more
    // than drawing a bar, so it is one for all three.
    std::vector<std::pair<QWidget*, QRegion>> windows; // one in the program; a test may show each apart
    for (QWidget* control : {static_cast<QWidget*>(&m_statusLine), static_cast<QWidget*>(&m_total.control),
                             static_cast<QWidget*>(&m_piece.control)}) {
        QWidget* window = control->window();
        auto known = std::find_if(windows.begin(), windows.end(), [&](const auto& w) { return w.first == window; });
        if (known == windows.end())
            known = windows.insert(windows.end(), {window, QRegion()});
        known->second += QRect(control->mapTo(window, QPoint(0, 0)), control->size());
    }
    for (const auto& [window, area] : windows)
        window->repaint(area);
}

void RunDisplay::take(const RunReport::Entry& entry)
{
    switch (entry.display) {
    case RunReport::Display::Status:
        m_status = QString::fromStdString(EscapedForDisplay(entry.text));
        break;
    case RunReport::Display::Total:
        m_total.take(entry.change, entry.value);
        break;
    case RunReport::Display::Piece:
        m_piece.take(entry.change, entry.value);
        break;
    }
}

std::vector<QWidget*> RunDisplay::showAll()
{
    std::vector<QWidget*> changed;
    // A label set to its own text stays as it is.
    if (m_statusLine.text() != m_status) {
        m_statusLine.setText(m_status);
        changed.push_back(&m_statusLine);
    }
    for (Bar* bar : {&m_total, &m_piece}) {
        if (bar->show())
            changed.push_back(&bar->control);
    }
    return changed;
}

} // namespace pelk
