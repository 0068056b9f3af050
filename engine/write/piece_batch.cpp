/*
 * Serves pieces out of one held read of consecutive pieces; a piece outside that range refills the
 * buffer, which invalidates spans returned earlier.
 */
#include "engine/write/piece_batch.h"

#include <algorithm>

namespace pelk {

std::uint64_t PieceBatch::offsetOf(std::int64_t n) const
{
    // With 2,500 source bytes in pieces of 1,000, piece 4 starts at 2,500, so piece 3 is 500 long.
    return std::min(static_cast<std::uint64_t>(n - 1) * m_shape.pieceSize, m_shape.sourceSize);
}

std::span<const char> PieceBatch::piece(const platform::File& source, std::int64_t n, std::int64_t count, int& error)
{
    if (m_first == 0 || n < m_first || n >= m_first + m_count) {
        m_first = n;
        m_count = std::min(count, m_shape.pieceCount - n + 1);
        const std::uint64_t start = offsetOf(n);
        m_bytes.resize(static_cast<std::size_t>(offsetOf(n + m_count) - start));
        m_read = source.readFullyAt(m_bytes.data(), m_bytes.size(), start);
    }
    const auto from = static_cast<std::size_t>(offsetOf(n) - offsetOf(m_first));
    const auto length = static_cast<std::size_t>(offsetOf(n + 1) - offsetOf(n));
    // After a short read, pieces that arrived whole are still served.
    if (m_read.bytes < from + length) {
        error = m_read.error;
        return {};
    }
    return {m_bytes.data() + from, length};
}

} // namespace pelk
