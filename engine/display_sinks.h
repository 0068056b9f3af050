#pragma once

// The three displays a division or recombination reports through. A window binds them to its status line
// and progress bars, the command-line program to a terminal, a test to a recorder.

#include <cstdint>
#include <string>

namespace pelk {

class StatusSink {
public:
    virtual ~StatusSink() = default;
    // Replaces the status line's text at once (the run goes on in the same call stack).
    virtual void showStatus(const std::string& text) = 0;
};

class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    // Range 0 .. upper. Upper bounds travel as 16-bit numbers: the engine passes the low 16 bits.
    virtual void setRange(std::uint16_t upper) = 0;
    // A position beyond the upper bound shows a full bar.
    virtual void setPosition(std::int64_t position) = 0;
};

struct DisplaySinks {
    StatusSink& status;
    ProgressSink& total;
    ProgressSink& piece;
};

// The 16-bit upper bound a progress range is given for a count.
constexpr std::uint16_t ProgressBound(std::uint64_t count)
{
    return static_cast<std::uint16_t>(count & 0xFFFFu);
}

} // namespace pelk
