#pragma once

// The text of the terminal's progress line for one moment of a run, fitted to the terminal's width.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/messages/status_messages.h"

namespace pelk::cli {

enum class Activity { Dividing, Joining };

struct ProgressState {
    Activity activity = Activity::Dividing;
    // Known once the run reports its bytes; before that, only the bars' fraction is.
    bool bytesKnown = false;
    std::int64_t piece = 0; // 1-based, 0 before the first
    std::int64_t pieceCount = 0;
    std::uint64_t doneBytes = 0;
    std::uint64_t totalBytes = 0;
    double fraction = 0; // of the whole run, in [0, 1]: from the bytes, or else from the bars
    std::optional<double> bytesPerSecond;
};

// "piece 3/9  42%  1.21 MiB / 2.86 MiB  25.3 MiB/s  [####------]" in as many columns as `columns` allows
// (never more): the bar goes first, then the texts grow terse, then the rate, the bytes and the piece go;
// the percentage stays to the last. Japanese texts are measured by display width.
std::string ProgressText(const ProgressState& state, std::size_t columns, Language language);

} // namespace pelk::cli
