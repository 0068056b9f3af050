// Built with -mavx2 (see CMakeLists.txt): nothing here may be called before the processor is known to have it.

#include <immintrin.h>

#include "region_shuffle.h"

namespace pelk::recovery::kernels {
namespace {

struct Avx2 {
    using Vector = __m256i;
    static Vector Load(const std::uint8_t* at) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)); }
    static void Store(std::uint8_t* at, Vector v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), v); }
    static Vector Broadcast(const std::uint8_t* table)
    {
        return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table)));
    }
    static Vector Byte(char value) { return _mm256_set1_epi8(value); }
    static Vector Shuffle(Vector table, Vector index) { return _mm256_shuffle_epi8(table, index); }
    static Vector Xor(Vector a, Vector b) { return _mm256_xor_si256(a, b); }
    static Vector And(Vector a, Vector b) { return _mm256_and_si256(a, b); }
    static Vector ShiftRight4(Vector v) { return _mm256_srli_epi16(v, 4); }
    // Packing and unpacking both work lane by lane, so the words come back where they were.
    static Vector LowBytes(Vector a, Vector b)
    {
        const Vector mask = _mm256_set1_epi16(0x00FF);
        return _mm256_packus_epi16(_mm256_and_si256(a, mask), _mm256_and_si256(b, mask));
    }
    static Vector HighBytes(Vector a, Vector b)
    {
        return _mm256_packus_epi16(_mm256_srli_epi16(a, 8), _mm256_srli_epi16(b, 8));
    }
    static void Interleave(Vector low, Vector high, Vector& first, Vector& second)
    {
        first = _mm256_unpacklo_epi8(low, high);
        second = _mm256_unpackhi_epi8(low, high);
    }
};

} // namespace

void MultiplyAddAvx2(const std::uint8_t* source, std::uint8_t* dest, std::size_t bytes, const NibbleTables& factor)
{
    ShuffleMultiplyAdd<Avx2>(source, dest, bytes, factor);
}

} // namespace pelk::recovery::kernels
