#pragma once

// Small pieces are written from memory: one read brings the bytes of a batch of consecutive pieces, and each
// piece is written from there (for a piece of a kilobyte cheaper than a copy in the kernel per piece,
// bench/README.md), by the run's own thread as by the parallel writers.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/file_system.h"

namespace pelk {

// A batch holds about this many bytes of small pieces, and at most kMostInBatch of them: enough that its
// read and its hand-over cost little beside the pieces' own calls (bench/README.md: 10 MB in 1,000-byte
// pieces).
inline constexpr std::uint64_t kBatchBytes = std::uint64_t{128} << 10;
inline constexpr std::int64_t kMostInBatch = 256;

// Pieces of `pieceSize` bytes per batch: 1 for pieces too large to gain from one.
constexpr std::int64_t PiecesPerBatch(std::uint64_t pieceSize)
{
    const std::uint64_t fit = kBatchBytes / (pieceSize == 0 ? 1 : pieceSize);
    return fit < 1 ? 1 : (fit > kMostInBatch ? kMostInBatch : static_cast<std::int64_t>(fit));
}

// The bytes of one batch of pieces read from the source, kept until a piece outside it is asked for.
class PieceBatch {
public:
    struct Shape {
        std::uint64_t sourceSize = 0;
        std::uint64_t pieceSize = 0;
        std::int64_t pieceCount = 0;
    };
    explicit PieceBatch(const Shape& shape) : m_shape(shape) {}

    // Piece n's bytes, reading the batch of `count` pieces from n on when n is not in the one held: all of
    // them, or an empty span with the errno of the failed read in `error` (0 for a source that ended
    // early).
    std::span<const char> piece(const platform::File& source, std::int64_t n, std::int64_t count, int& error);

    // Where piece `n` starts in the source; the source's size for the piece after the last.
    std::uint64_t offsetOf(std::int64_t n) const;

private:
    const Shape m_shape;
    std::vector<char> m_bytes;
    std::int64_t m_first = 0; // 0: nothing read yet
    std::int64_t m_count = 0;
    platform::Moved m_read;
};

} // namespace pelk
