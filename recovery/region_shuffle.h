#pragma once

// The 4-bit table kernel, written once over a vector type and included by each kernel file that builds it for
// its own instruction set. A block is two vectors of words: their low and their high bytes are gathered into
// one vector each, every nibble looks up its partial product in a 16-byte table (a byte shuffle, which works
// within each 128-bit lane), and the products' bytes are interleaved back into words.

#include "region_kernels.h"

namespace pelk::recovery::kernels {
namespace {

// V provides: Vector, Load, Store, Broadcast (16 bytes to every lane), Shuffle (per-lane byte look-up), Xor,
// And, ShiftRight4 (within 16-bit lanes), LowBytes/HighBytes (two vectors of words to one vector of their
// low/high bytes, lane by lane) and Interleave (the inverse, into two vectors).
template <typename V>
void ShuffleMultiplyAdd(const std::uint8_t* source, std::uint8_t* dest, std::size_t bytes, const NibbleTables& factor)
{
    using Vector = typename V::Vector;
    Vector low[4];
    Vector high[4];
    for (int k = 0; k < 4; ++k) {
        low[k] = V::Broadcast(factor.low[k]);
        high[k] = V::Broadcast(factor.high[k]);
    }
    const Vector nibble = V::Byte(0x0F);
    constexpr std::size_t kVector = sizeof(Vector);
    for (std::size_t at = 0; at < bytes; at += 2 * kVector) {
        const Vector first = V::Load(source + at);
        const Vector second = V::Load(source + at + kVector);
        const Vector lows = V::LowBytes(first, second);
        const Vector highs = V::HighBytes(first, second);
        const Vector n0 = V::And(lows, nibble);
        const Vector n1 = V::And(V::ShiftRight4(lows), nibble);
        const Vector n2 = V::And(highs, nibble);
        const Vector n3 = V::And(V::ShiftRight4(highs), nibble);
        const Vector productLow = V::Xor(V::Xor(V::Shuffle(low[0], n0), V::Shuffle(low[1], n1)),
                                         V::Xor(V::Shuffle(low[2], n2), V::Shuffle(low[3], n3)));
        const Vector productHigh = V::Xor(V::Xor(V::Shuffle(high[0], n0), V::Shuffle(high[1], n1)),
                                          V::Xor(V::Shuffle(high[2], n2), V::Shuffle(high[3], n3)));
        Vector outFirst;
        Vector outSecond;
        V::Interleave(productLow, productHigh, outFirst, outSecond);
        V::Store(dest + at, V::Xor(V::Load(dest + at), outFirst));
        V::Store(dest + at + kVector, V::Xor(V::Load(dest + at + kVector), outSecond));
    }
}

} // namespace
} // namespace pelk::recovery::kernels
