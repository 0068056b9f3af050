#pragma once

// Binds an engine progress display to a progress bar. The run is synchronous, so the bar repaints at once,
// but only when what it shows changes.

#include <QProgressBar>

#include "engine/display_sinks.h"

namespace pelk {

class ProgressBarSink : public ProgressSink {
public:
    explicit ProgressBarSink(QProgressBar& bar) : m_bar(bar) {}

    void setRange(std::uint16_t upper) override;
    void setPosition(std::int64_t position) override;

private:
    QProgressBar& m_bar;
    std::uint16_t m_upper = 0;
};

} // namespace pelk
