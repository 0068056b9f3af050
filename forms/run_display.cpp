#include "run_display.h"

#include <algorithm>

#include <QLabel>
#include <QProgressBar>

namespace pelk {
namespace {

// 25 paints a second move a bar smoothly; each paint costs a few hundred microseconds, which at a screen's
// full frame rate was still a few percent of a fast division.
constexpr qint64 kFrameMilliseconds = 40;

// A bound of 0 still needs a maximum of 1: Qt would animate a 0 .. 0 bar as "busy" instead of showing it.
int MaximumFor(std::uint16_t upper)
{
    return std::max<int>(upper, 1);
}

} // namespace

void PaintPacer::changed()
{
    if (m_sincePaint.isValid() && m_sincePaint.elapsed() < kFrameMilliseconds)
        return;
    paintAll();
}

void PaintPacer::paintAll()
{
    for (Display* display : m_displays)
        display->paintPending();
    m_sincePaint.start();
}

ProgressBarSink::ProgressBarSink(QProgressBar& bar, PaintPacer& pacer)
    : m_bar(bar)
    , m_pacer(pacer)
    , m_upper(static_cast<std::uint16_t>(std::clamp(bar.maximum(), 0, 0xFFFF)))
    , m_value(bar.value())
{
    m_pacer.add(*this);
}

void ProgressBarSink::setRange(std::uint16_t upper)
{
    m_upper = upper;
    m_value = std::clamp(m_value, 0, static_cast<int>(upper)); // a new range keeps the position inside it
    m_pacer.changed();
}

void ProgressBarSink::setPosition(std::int64_t position)
{
    // A position beyond the bound is held at the bound: the bar is full.
    m_value = static_cast<int>(std::clamp<std::int64_t>(position, 0, m_upper));
    m_pacer.changed();
}

void ProgressBarSink::paintPending()
{
    const int maximum = MaximumFor(m_upper);
    if (m_bar.maximum() != maximum || m_bar.minimum() != 0) {
        m_bar.setRange(0, maximum);
        m_bar.setValue(m_value);
        m_bar.repaint();
    } else {
        m_bar.setValue(m_value); // repaints at once when the filled part changes
    }
}

StatusLineSink::StatusLineSink(std::function<void(const std::string&)> show, QLabel& label, PaintPacer& pacer)
    : m_show(std::move(show))
    , m_label(label)
    , m_pacer(pacer)
    , m_painted(label.text())
{
    m_pacer.add(*this);
}

void StatusLineSink::showStatus(const std::string& text)
{
    m_show(text);
    if (m_label.text() != m_painted)
        m_pacer.changed();
}

void StatusLineSink::paintPending()
{
    if (m_label.text() == m_painted)
        return;
    m_label.repaint();
    m_painted = m_label.text();
}

RunDisplay::RunDisplay(std::function<void(const std::string&)> showStatus, QLabel& statusLine, QProgressBar& total,
                       QProgressBar& piece)
    : m_status(std::move(showStatus), statusLine, m_pacer)
    , m_total(total, m_pacer)
    , m_piece(piece, m_pacer)
{
}

RunDisplay::~RunDisplay()
{
    m_pacer.paintAll();
}

} // namespace pelk
