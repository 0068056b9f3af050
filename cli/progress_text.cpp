/*
 * Words a progress state as one line that fits a given number of terminal columns. Candidate lines
 * are built from rich to terse, each is measured in display columns, and the first that fits is
 * taken. Room left beside it goes to a bar.
 */
#include "progress_text.h"

#include <algorithm>
#include <vector>

#include "display_width.h"
#include "human_size.h"

namespace pelk::cli {
namespace {

constexpr std::size_t kShortestBar = 8;
constexpr std::size_t kLongestBar = 50;

std::string Percent(double fraction)
{
    // The cast drops the fraction, so 0.999 shows 99%, not 100%.
    const int percent = static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 100.0);
    return std::to_string(percent) + "%";
}

std::string Bar(double fraction, std::size_t cells)
{
    const auto filled = static_cast<std::size_t>(std::clamp(fraction, 0.0, 1.0) * static_cast<double>(cells));
    return "[" + std::string(filled, '#') + std::string(cells - filled, '-') + "]";
}

std::string Join(const std::vector<std::string>& fields, std::string_view separator)
{
    std::string line;
    for (const std::string& field : fields) {
        // Skipping empty fields, such as a rate not known yet, avoids a doubled or trailing
        // separator.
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
    const std::string bytes = HumanSize(state.doneBytes) + " / " + HumanSize(state.totalBytes);
    const std::string terseBytes =
        HumanSize(state.doneBytes, Rounding::Down, true) + "/" + HumanSize(state.totalBytes, Rounding::Down, true);
    std::string rate;
    std::string terseRate;
    if (state.bytesPerSecond) {
        // A negative rate is raised to 0 first, since casting -1 or less to an unsigned type is
        // undefined.
        const auto perSecond = static_cast<std::uint64_t>(std::max(0.0, *state.bytesPerSecond));
        rate = HumanSize(perSecond) + (japanese ? "/秒" : "/s");
        terseRate = HumanSize(perSecond, Rounding::Down, true) + (japanese ? "/秒" : "/s");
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

std::string ProgressText(const ProgressState& state, std::size_t columns, Language language)
{
    for (const std::string& text : Candidates(state, language)) {
        // Columns, not bytes: each Japanese character here takes three bytes but two columns.
        const std::size_t width = DisplayWidth(text);
        if (width > columns)
            continue;
        const std::size_t room = columns - width;
        // With 79 columns and a 40-column text, room is 39 and the bar gets 35 cells; room 12
        // gives the shortest bar, 8, and room 11 none.
        if (room >= kShortestBar + 4) // two blanks and the brackets
            return text + "  " + Bar(state.fraction, std::min(room - 4, kLongestBar));
        return text;
    }
    // Reached when even the bare percentage is too wide: 2 columns leave "45" of "45%".
    return std::string(FitToWidth(Percent(state.fraction), columns));
}

} // namespace pelk::cli
