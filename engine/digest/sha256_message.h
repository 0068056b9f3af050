#pragma once

// A SHA-256 message hashed with the processor's SHA instructions (sha256_blocks.h): the bytes short of a
// whole block wait in the message until the next update or the padding.

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/digest/sha256_blocks.h"

namespace pelk {

using Sha256Digest = std::array<std::uint8_t, 32>;

// Only where HasShaInstructions().
class Sha256Message {
public:
    // Appends `size` bytes at `data` to the message.
    void update(const std::uint8_t* data, std::size_t size);
    // The digest of every byte appended since the message began; a new, empty message begins.
    Sha256Digest finish();

    // Appends the same bytes to two messages, compressing their blocks together. The two need not have
    // begun at the same place: each keeps its own partial block.
    static void UpdateBoth(Sha256Message& first, Sha256Message& second, const std::uint8_t* data, std::size_t size);

private:
    // Completes the partial block from `data` where there is one; returns where the bytes after it start.
    const std::uint8_t* completeBlock(const std::uint8_t* data, std::size_t size);
    // Compresses the whole blocks in [from, end) and keeps the rest as the partial block, which is empty.
    void compressFrom(const std::uint8_t* from, const std::uint8_t* end);

    Sha256State m_state = kSha256InitialState;
    std::array<std::uint8_t, kSha256BlockSize> m_partial{};
    std::size_t m_partialSize = 0;
    std::uint64_t m_length = 0; // bytes appended
};

} // namespace pelk
