/*
 * Builds a progress line from one ProgressState snapshot and keeps nothing between calls.
 * ProgressText has Candidates word the state in several lengths, takes the first whose display
 * width fits, and spends the columns left over on a bar. Figures are cut, not rounded, so the line
 * does not run ahead of the work.
 */
#include "progress_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "display_width.h"

namespace pelk::cli {
namespace {

constexpr std::size_t kShortestBar = 8;
constexpr std::size_t kLongestBar = 50;

std::string Percent(double fraction)
{
    // The clamp keeps the result within 0 to 100, and the cast drops the rest: 0.999 gives 99%.
    const int percent = static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 100.0);
    return std::to_string(percent) + "%";
}

std::string Bar(double fraction, std::size_t cells)
{
    // The clamp also keeps filled from exceeding cells; otherwise the unsigned subtraction below
    // would wrap. With 26 cells, 0.42 fills 10.
    const auto filled = static_cast<std::size_t>(std::clamp(fraction, 0.0, 1.0) * static_cast<double>(cells));
    return "[" + std::string(filled, '#') + std::string(cells - filled, '-') + "]";
}

std::string Join(const std::vector<std::string>& fields, std::string_view separator)
{
    std::string line;
    for (const std::string& field : fields) {
        // An empty field brings no separator, so a rate not yet known leaves no gap.
        if (field.empty())
            continue;
        if (!line.empty())
            line += separator;
        line += field;
    }
    return line;
}

// The line's texts, from the richest to the tersest; the first that fits is shown.
std::vector<std::string> Candidates(const ProgressState& state, Language language)
{
    const bool japanese = language == Language::Japanese;
    const std::string percent = Percent(state.fraction);
    if (!state.bytesKnown) {
        const char* activity = state.activity == Activity::Dividing ? (japanese ? "分割中" : "dividing")
                                                                    : (japanese ? "結合中" : "joining");
        return {Join({activity, percent}, "  "), percent};
    }
    const std::string pieces = std::to_string(state.piece) + "/" + std::to_string(state.pieceCount);
    const std::string piece = (japanese ? "分割ファイル " : "piece ") + pieces;
    const std::string bytes = HumanBytes(state.doneBytes, false) + " / " + HumanBytes(state.totalBytes, false);
    const std::string terseBytes = HumanBytes(state.doneBytes, true) + "/" + HumanBytes(state.totalBytes, true);
    std::string rate;
    std::string terseRate;
    if (state.bytesPerSecond) {
        // A negative double must not reach the unsigned cast, where the conversion is undefined.
        const auto perSecond = static_cast<std::uint64_t>(std::max(0.0, *state.bytesPerSecond));
        rate = HumanBytes(perSecond, false) + (japanese ? "/秒" : "/s");
        terseRate = HumanBytes(perSecond, true) + (japanese ? "/秒" : "/s");
    }
    return {
        Join({piece, percent, bytes, rate}, "  "),
        Join({pieces, percent, terseBytes, terseRate}, " "),
        Join({pieces, percent, terseBytes}, " "),
        Join({pieces, percent}, " "),
        percent,
    };
}

} // namespace

std::string HumanBytes(std::uint64_t bytes, bool terse)
{
    static constexpr std::array kUnits{"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    if (bytes < 1024)
        return std::to_string(bytes) + (terse ? "" : " B");
    auto value = static_cast<double>(bytes) / 1024;
    std::size_t unit = 0;
    // The bound on unit keeps the index inside kUnits whatever the value.
    while (value >= 1024 && unit + 1 < kUnits.size()) {
        value /= 1024;
        ++unit;
    }
    // Three significant digits, cut rather than rounded up so that a run shows 100 % only at its end.
    const int decimals = value < 10 ? 2 : value < 100 ? 1 : 0;
    // Scaling before floor cuts at the last digit shown: 2,000,000 bytes are 1.907 MiB and give
    // 1.90, where printf alone would round to 1.91.
    const double scale = std::pow(10.0, decimals);
    char number[32];
    std::snprintf(number, sizeof number, "%.*f", decimals, std::floor(value * scale) / scale);
    return std::string(number) + (terse ? std::string(1, kUnits[unit][0]) : " " + std::string(kUnits[unit]));
}

std::string ProgressText(const ProgressState& state, std::size_t columns, Language language)
{
    for (const std::string& text : Candidates(state, language)) {
        const std::size_t width = DisplayWidth(text);
        if (width > columns)
            continue;
        const std::size_t room = columns - width;
        // With 80 columns and a text 50 wide, room is 30 and the bar gets 26 cells, filling the
        // line exactly. Below 12 free columns the text stands alone.
        if (room >= kShortestBar + 4) // two blanks and the brackets
            return text + "  " + Bar(state.fraction, std::min(room - 4, kLongestBar));
        return text;
    }
    // Reached only when even the bare percentage is wider than the terminal, such as 42% in 2
    // columns.
    return std::string(FitToWidth(Percent(state.fraction), columns));
}

} // namespace pelk::cli
