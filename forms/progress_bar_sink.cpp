#include "progress_bar_sink.h"

#include <algorithm>

namespace pelk {

void ProgressBarSink::setRange(std::uint16_t upper)
{
    m_upper = upper;
    // A range of 0 .. 0 shows an empty bar; Qt would animate it as "busy" instead.
    const int maximum = std::max<int>(upper, 1);
    const int value = std::clamp(m_bar.value(), 0, static_cast<int>(upper));
    if (m_bar.maximum() == maximum && m_bar.minimum() == 0 && m_bar.value() == value)
        return;
    m_bar.setRange(0, maximum);
    m_bar.setValue(value);
    m_bar.repaint();
}

void ProgressBarSink::setPosition(std::int64_t position)
{
    // Beyond the bound the bar is full; QProgressBar repaints by itself when the filled part changes.
    const auto value = static_cast<int>(std::clamp<std::int64_t>(position, 0, m_upper));
    m_bar.setValue(value);
}

} // namespace pelk
