/*
 * Cuts a byte stream into 64-byte blocks for the compression functions and pads the last one. An
 * update first fills the partial block, then compresses whole blocks straight from the caller's
 * memory and keeps the remainder. Between calls m_partialSize stays below 64, which the padding
 * relies on.
 */
#include "engine/digest/sha256_message.h"

#include <algorithm>
#include <cstring>

namespace pelk {

const std::uint8_t* Sha256Message::completeBlock(const std::uint8_t* data, std::size_t size)
{
    if (m_partialSize == 0)
        return data;
    // With 60 bytes held and 10 given, 4 are taken, the block is compressed and the caller goes on
    // at data + 4.
    const std::size_t taken = std::min(size, kSha256BlockSize - m_partialSize);
    std::memcpy(m_partial.data() + m_partialSize, data, taken);
    m_partialSize += taken;
    if (m_partialSize == kSha256BlockSize) {
        CompressSha256Blocks(m_state, m_partial.data(), 1);
        m_partialSize = 0;
    }
    return data + taken;
}

void Sha256Message::compressFrom(const std::uint8_t* from, const std::uint8_t* end)
{
    const auto bytes = static_cast<std::size_t>(end - from);
    if (bytes == 0) // the partial block, if any, stays as it is
        return;
    const std::size_t blocks = bytes / kSha256BlockSize;
    CompressSha256Blocks(m_state, from, blocks);
    // Bytes are left only once the partial block was completed.
    m_partialSize = bytes - blocks * kSha256BlockSize;
    std::memcpy(m_partial.data(), from + blocks * kSha256BlockSize, m_partialSize);
}

void Sha256Message::update(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return;
    m_length += size;
    // Too few bytes to fill a block are only stored; past this test, any partial block is certain
    // to be completed.
    if (m_partialSize + size < kSha256BlockSize) {
        std::memcpy(m_partial.data() + m_partialSize, data, size);
        m_partialSize += size;
        return;
    }
    compressFrom(completeBlock(data, size), data + size);
}

void Sha256Message::UpdateBoth(Sha256Message& first, Sha256Message& second, const std::uint8_t* data,
                               std::size_t size)
{
    const std::uint8_t* const end = data + size;
    const std::uint8_t* firstNext = first.completeBlock(data, size);
    const std::uint8_t* secondNext = second.completeBlock(data, size);
    // Only blocks both messages still have are paired. For 200 bytes with 0 and 4 held, 200 and
    // 140 remain, so 2 blocks go together and 72 and 12 bytes are left to compressFrom().
    const std::size_t together =
        std::min(static_cast<std::size_t>(end - firstNext), static_cast<std::size_t>(end - secondNext)) /
        kSha256BlockSize;
    CompressSha256BlockPairs(first.m_state, firstNext, second.m_state, secondNext, together);
    first.compressFrom(firstNext + together * kSha256BlockSize, end);
    second.compressFrom(secondNext + together * kSha256BlockSize, end);
    first.m_length += size;
    second.m_length += size;
}

Sha256Digest Sha256Message::finish()
{
    // The padding: a one bit, zeros up to 8 bytes short of a block's end, the message's length in bits.
    std::array<std::uint8_t, 2 * kSha256BlockSize> tail{};
    std::memcpy(tail.data(), m_partial.data(), m_partialSize);
    tail[m_partialSize] = 0x80;
    // The 0x80 byte and the 8 length bytes must fit: 55 held bytes fill one block exactly, 56 need
    // a second.
    const std::size_t tailSize = m_partialSize < kSha256BlockSize - 8 ? kSha256BlockSize : 2 * kSha256BlockSize;
    const std::uint64_t bits = m_length * 8;
    // The length is stored big-endian, its lowest byte last.
    for (std::size_t i = 0; i < 8; ++i)
        tail[tailSize - 1 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
    CompressSha256Blocks(m_state, tail.data(), tailSize / kSha256BlockSize);

    Sha256Digest digest{};
    for (std::size_t word = 0; word < m_state.size(); ++word) {
        for (std::size_t byte = 0; byte < 4; ++byte)
            digest[4 * word + byte] = static_cast<std::uint8_t>(m_state[word] >> (24 - 8 * byte));
    }
    *this = Sha256Message{};
    return digest;
}

} // namespace pelk
