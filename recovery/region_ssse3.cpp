// Built with -mssse3 (see CMakeLists.txt): nothing here may be called before the processor is known to have it.

#include <immintrin.h>

#include "region_shuffle.h"

namespace pelk::recovery::kernels {
namespace {

// A vector here is one 128-bit lane, so a block of two is 32 bytes, matching kSsse3Block. Loads
// and stores are the unaligned kind, so regions may start at any address.
struct Sse {
    using Vector = __m128i;
    static Vector Load(const std::uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
    static void Store(std::uint8_t* at, Vector v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(at), v); }
    static Vector Broadcast(const std::uint8_t* table) { return Load(table); }
    static Vector Byte(char value) { return _mm_set1_epi8(value); }
    static Vector Shuffle(Vector table, Vector index) { return _mm_shuffle_epi8(table, index); }
    static Vector Xor(Vector a, Vector b) { return _mm_xor_si128(a, b); }
    static Vector And(Vector a, Vector b) { return _mm_and_si128(a, b); }
    // The shift works on whole words, so bits of the high byte slide into the low one;
    // ShuffleMultiplyAdd masks them off with 0x0F.
    static Vector ShiftRight4(Vector v) { return _mm_srli_epi16(v, 4); }
    static Vector LowBytes(Vector a, Vector b)
    {
        // The pack saturates words above 255, so the high bytes must be cleared first: 0x1234
        // gives 0x34, but unmasked it would give 0xFF.
        const Vector mask = _mm_set1_epi16(0x00FF);
        return _mm_packus_epi16(_mm_and_si128(a, mask), _mm_and_si128(b, mask));
    }
    static Vector HighBytes(Vector a, Vector b) { return _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8)); }
    static void Interleave(Vector low, Vector high, Vector& first, Vector& second)
    {
        // The low byte goes first, which restores the little-endian words.
        first = _mm_unpacklo_epi8(low, high);
        second = _mm_unpackhi_epi8(low, high);
    }
};

} // namespace

void MultiplyAddSsse3(const std::uint8_t* source, std::uint8_t* dest, std::size_t bytes, const NibbleTables& factor)
{
    ShuffleMultiplyAdd<Sse>(source, dest, bytes, factor);
}

} // namespace pelk::recovery::kernels
