/*
 * Reads a file front to back in bounded chunks and tells how much of each chunk falls in the head
 * that is digested separately.
 */
#include "engine/recover/piece_reading.h"

#include <algorithm>
#include <memory>

#include "platform/descriptor.h"

namespace pelk {

std::size_t HeadPart(std::span<const std::uint8_t> chunk, std::uint64_t offset)
{
    // A chunk of 10000 bytes at offset 10000 gives 6384. Offsets past the head are answered first,
    // as the subtraction would wrap for them.
    return offset >= kPieceHeadLength ? 0
                                      : static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), kPieceHeadLength - offset));
}

bool ReadInChunks(int fd, std::uint64_t length,
                  const std::function<bool(std::span<const std::uint8_t> chunk, std::uint64_t offset)>& take)
{
    constexpr std::size_t kChunk = std::size_t{256} << 10;
    auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(kChunk);
    for (std::uint64_t done = 0; done < length;) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, length - done));
        // Reads at an explicit offset, so the descriptor's own position does not matter.
        if (platform::ReadFullyAt(fd, buffer.get(), want, done).bytes != want || !take({buffer.get(), want}, done))
            return false;
        done += want;
    }
    return true;
}

} // namespace pelk
