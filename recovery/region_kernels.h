#pragma once

// The processor-specific halves of the region routines (galois16.cpp chooses among them at run time). Each
// kernel file is compiled for its own instruction set and holds nothing but these entry points and its own
// internal helpers, so that no code built for a newer processor can be shared with the rest of the program.
// The kernels do the whole blocks of a region; the caller does the remainder with the table routine.

#include <cstddef>
#include <cstdint>

namespace pelk::recovery::kernels {

// A factor as four 16-entry tables, one per nibble of a word: low[k][n] and high[k][n] are the low and high
// bytes of factor * (n << 4k).
struct NibbleTables {
    alignas(16) std::uint8_t low[4][16];
    alignas(16) std::uint8_t high[4][16];
};

// A factor as its 16x16 bit matrix in four 8x8 blocks, in the row order of the affine-transform instruction
// (output bit i is row 7 - i, the most significant byte first): lowFromHigh maps the high byte of a word into
// the low byte of the product, and so on.
struct BitMatrices {
    std::uint64_t lowFromLow;
    std::uint64_t lowFromHigh;
    std::uint64_t highFromLow;
    std::uint64_t highFromHigh;
};

// The bytes a kernel's block takes; `bytes` passed to it must be a multiple.
inline constexpr std::size_t kSsse3Block = 32;
inline constexpr std::size_t kAvx2Block = 64;
inline constexpr std::size_t kAvx512Block = 128;
inline constexpr std::size_t kGfniBlock = 64;
// The most sources one pass of the affine kernel adds into its destination.
inline constexpr std::size_t kGfniMostSources = 4;

// dest ^= factor * source, word by word, with 4-bit table look-ups in shuffles of 16, 32 or 64 bytes.
void MultiplyAddSsse3(const std::uint8_t* source, std::uint8_t* dest, std::size_t bytes, const NibbleTables& factor);
void MultiplyAddAvx2(const std::uint8_t* source, std::uint8_t* dest, std::size_t bytes, const NibbleTables& factor);
void MultiplyAddAvx512(const std::uint8_t* source, std::uint8_t* dest, std::size_t bytes, const NibbleTables& factor);
// dest ^= the sum over k < count (1 to kGfniMostSources) of factor[k] * sources[k], in one pass over dest.
void MultiplyAddGfni(const std::uint8_t* const* sources, const BitMatrices* factors, std::size_t count,
                     std::uint8_t* dest, std::size_t bytes);

} // namespace pelk::recovery::kernels
