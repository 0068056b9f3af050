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

// A finer view of a run than the two bars, for displays that show bytes and a rate. Optional.
class TransferSink {
public:
    virtual ~TransferSink() = default;
    // Called once before the first byte moves, never for a run that moves no bytes.
    virtual void transferBegun(std::uint64_t totalBytes, std::int64_t pieceCount) = 0;
    virtual void pieceBegun(std::int64_t n) = 0;          // 1-based
    virtual void bytesMoved(std::uint64_t doneBytes) = 0; // cumulative, monotonic
    virtual void transferEnded() = 0;                     // once, before the outcome is shown
};

struct DisplaySinks {
    StatusSink& status;
    ProgressSink& total;
    ProgressSink& piece;
    TransferSink* transfer = nullptr;
};

// What a run that did not finish can say beyond its message: the file concerned and the system's errno
// (0 when the system reported nothing).
struct FailureDetail {
    std::string file;
    int error = 0;
};

// The 16-bit upper bound a progress range is given for a count.
constexpr std::uint16_t ProgressBound(std::uint64_t count)
{
    return static_cast<std::uint16_t>(count & 0xFFFFu);
}

} // namespace pelk
