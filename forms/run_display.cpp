#include "run_display.h"

#include <algorithm>

#include <QLabel>
#include <QProgressBar>
#include <QRegion>

#include "engine/display_text.h"

namespace pelk {
namespace {

// Ten paints a second keep a bar moving; a paint of the window costs up to a millisecond, which at a
// screen's frame rate was still a few percent of a fast division.
constexpr qint64 kFrameMilliseconds = 100;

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
    // One paint of the changed controls' area: each paint of a window costs far more than drawing a bar.
    QWidget* window = nullptr;
    QRegion changed;
    for (Display* display : m_displays) {
        if (QWidget* control = display->applyPending()) {
            window = control->window();
            changed += QRect(control->mapTo(window, QPoint(0, 0)), control->size());
        }
    }
    if (window != nullptr)
        window->repaint(changed);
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

QWidget* ProgressBarSink::applyPending()
{
    const int maximum = MaximumFor(m_upper);
    if (m_bar.maximum() == maximum && m_bar.minimum() == 0 && m_bar.value() == m_value)
        return nullptr;
    // A progress bar paints itself when its value changes; the pacer paints it with the others instead.
    m_bar.setUpdatesEnabled(false);
    m_bar.setRange(0, maximum);
    m_bar.setValue(m_value);
    m_bar.setUpdatesEnabled(true);
    return &m_bar;
}

StatusLineSink::StatusLineSink(QLabel& label, PaintPacer& pacer)
    : m_label(label)
    , m_pacer(pacer)
    , m_painted(label.text())
{
    m_pacer.add(*this);
}

void StatusLineSink::showStatus(const std::string& text)
{
    const QString shown = QString::fromStdString(pelk::EscapedForDisplay(text));
    if (m_label.text() != shown)
        m_label.setText(shown); // painted with the other displays, at once or at the next frame
    if (m_label.text() != m_painted)
        m_pacer.changed();
}

QWidget* StatusLineSink::applyPending()
{
    if (m_label.text() == m_painted)
        return nullptr;
    m_painted = m_label.text();
    return &m_label;
}

RunDisplay::RunDisplay(QLabel& statusLine, QProgressBar& total, QProgressBar& piece)
    : m_status(statusLine, m_pacer)
    , m_total(total, m_pacer)
    , m_piece(piece, m_pacer)
{
}

RunDisplay::~RunDisplay()
{
    m_pacer.paintAll();
}

} // namespace pelk
