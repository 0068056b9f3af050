// Built with -mavx512f -mavx512bw (see CMakeLists.txt): nothing here may be called before the processor is known
// to have them.

#include <immintrin.h>

#include "region_shuffle.h"

namespace pelk::recovery::kernels {
namespace {

struct Avx512 {
    using Vector = __m512i;
    static Vector Load(const std::uint8_t* at) { return _mm512_loadu_si512(at); }
    static void Store(std::uint8_t* at, Vector v) { _mm512_storeu_si512(at, v); }
    static Vector Broadcast(const std::uint8_t* table)
    {
        return _mm512_broadcast_i32x4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table)));
    }
    static Vector Byte(char value) { return _mm512_set1_epi8(value); }
    static Vector Shuffle(Vector table, Vector index) { return _mm512_shuffle_epi8(table, index); }
    static Vector Xor(Vector a, Vector b) { return _mm512_xor_si512(a, b); }
    static Vector And(Vector a, Vector b) { return _mm512_and_si512(a, b); }
    static Vector ShiftRight4(Vector v) { return _mm512_srli_epi16(v, 4); }
    // Packing and unpacking both work lane by lane, so the words come back where they were.
    static Vector LowBytes(Vector a, Vector b)
    {
        const Vector mask = _mm512_set1_epi16(0x00FF);
        return _mm512_packus_epi16(_mm512_and_si512(a, mask), _mm512_and_si512(b, mask));
    }
    static Vector HighBytes(Vector a, Vector b)
    {
        return _mm512_packus_epi16(_mm512_srli_epi16(a, 8), _mm512_srli_epi16(b, 8));
    }
    static void Interleave(Vector low, Vector high, Vector& first, Vector& second)
    {
        first = _mm512_unpacklo_epi8(low, high);
        second = _mm512_unpackhi_epi8(low, high);
    }
};

} // namespace

void MultiplyAddAvx512(const std::uint8_t* source, std::uint8_t* dest, std::size_t bytes, const NibbleTables& factor)
{
    ShuffleMultiplyAdd<Avx512>(source, dest, bytes, factor);
}

} // namespace pelk::recovery::kernels
