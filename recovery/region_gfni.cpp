// Built with -mavx512f -mavx512bw -mgfni (see CMakeLists.txt): nothing here may be called before the processor
// is known to have them.
//
// A product by a constant is linear over GF(2): each byte of a word's product is an 8x8 bit matrix applied to
// its low byte plus another applied to its high byte, which the affine-transform instruction computes for 64
// bytes at once. The even (low) bytes of a vector take one matrix and the odd ones another under a byte mask;
// the word's other byte comes from a copy with the bytes of every word swapped.

#include <immintrin.h>

#include "region_kernels.h"

namespace pelk::recovery::kernels {
namespace {

constexpr __mmask64 kHighBytes = 0xAAAAAAAAAAAAAAAAull;

__m512i WordByteSwap()
{
    alignas(64) static constexpr std::uint8_t kOrder[64] = {
        1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14, 1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14,
        1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14, 1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14};
    return _mm512_load_si512(kOrder);
}

template <std::size_t N>
void Sum(const std::uint8_t* const* sources, const BitMatrices* factors, std::uint8_t* dest, std::size_t bytes)
{
    // Same-byte matrices (low from low on even bytes, high from high on odd ones), then cross ones.
    __m512i same[N][2];
    __m512i cross[N][2];
    for (std::size_t k = 0; k < N; ++k) {
        same[k][0] = _mm512_set1_epi64(static_cast<long long>(factors[k].lowFromLow));
        same[k][1] = _mm512_set1_epi64(static_cast<long long>(factors[k].highFromHigh));
        cross[k][0] = _mm512_set1_epi64(static_cast<long long>(factors[k].lowFromHigh));
        cross[k][1] = _mm512_set1_epi64(static_cast<long long>(factors[k].highFromLow));
    }
    const __m512i swap = WordByteSwap();
    for (std::size_t at = 0; at < bytes; at += 64) {
        __m512i sum = _mm512_loadu_si512(dest + at);
        for (std::size_t k = 0; k < N; ++k) {
            const __m512i words = _mm512_loadu_si512(sources[k] + at);
            const __m512i swapped = _mm512_shuffle_epi8(words, swap);
            __m512i fromSame = _mm512_gf2p8affine_epi64_epi8(words, same[k][0], 0);
            fromSame = _mm512_mask_gf2p8affine_epi64_epi8(fromSame, kHighBytes, words, same[k][1], 0);
            __m512i fromCross = _mm512_gf2p8affine_epi64_epi8(swapped, cross[k][0], 0);
            fromCross = _mm512_mask_gf2p8affine_epi64_epi8(fromCross, kHighBytes, swapped, cross[k][1], 0);
            sum = _mm512_ternarylogic_epi64(sum, fromSame, fromCross, 0x96); // a ^ b ^ c
        }
        _mm512_storeu_si512(dest + at, sum);
    }
}

} // namespace

void MultiplyAddGfni(const std::uint8_t* const* sources, const BitMatrices* factors, std::size_t count,
                     std::uint8_t* dest, std::size_t bytes)
{
    switch (count) {
    case 0:
        return;
    case 1:
        return Sum<1>(sources, factors, dest, bytes);
    case 2:
        return Sum<2>(sources, factors, dest, bytes);
    case 3:
        return Sum<3>(sources, factors, dest, bytes);
    default:
        return Sum<4>(sources, factors, dest, bytes);
    }
}

} // namespace pelk::recovery::kernels
