#include "terminal_sinks.h"

#include <algorithm>
#include <cstdio>

namespace pelk::cli {
namespace {

constexpr std::size_t kBarCells = 30;

// Appends "[###---]" to `line`, built in place: no temporaries on a path that runs for every block.
void DrawBar(double fraction, std::string& line)
{
    const auto filled = static_cast<std::size_t>(fraction * kBarCells);
    line += '[';
    line.append(filled, '#');
    line.append(kBarCells - filled, '-');
    line += ']';
}

} // namespace

void BarSink::setRange(std::uint16_t upper)
{
    m_upper = upper;
    m_line->changed();
}

void BarSink::setPosition(std::int64_t position)
{
    m_position = position;
    m_line->changed();
}

double BarSink::fraction() const
{
    // An empty range, or a position beyond it, shows a full bar.
    if (m_upper == 0 || m_position >= m_upper)
        return m_position > 0 || m_upper == 0 ? 1.0 : 0.0;
    return std::max<double>(0.0, static_cast<double>(m_position) / m_upper);
}

void ProgressLine::changed()
{
    if (!m_enabled)
        return;
    std::string line;
    line.reserve(2 * (kBarCells + 2) + 1);
    DrawBar(m_total.fraction(), line);
    line += ' ';
    DrawBar(m_piece.fraction(), line);
    if (line == m_drawn)
        return;
    std::fprintf(stderr, "\r%s", line.c_str());
    std::fflush(stderr);
    m_drawn = std::move(line);
}

void ProgressLine::clear()
{
    if (m_drawn.empty())
        return;
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    m_drawn.clear();
}

void ProgressLine::finish()
{
    if (m_drawn.empty())
        return;
    std::fputc('\n', stderr);
    m_drawn.clear();
}

void StatusPrinter::showStatus(const std::string& text)
{
    if (text.empty())
        return;
    m_last = text;
    if (m_quiet)
        return;
    m_progress.clear();
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    m_progress.changed();
}

void StatusPrinter::finish()
{
    m_progress.finish();
    if (m_quiet && !m_last.empty())
        std::printf("%s\n", m_last.c_str());
    std::fflush(stdout);
}

} // namespace pelk::cli
