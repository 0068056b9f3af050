// Built with -mavx2 (see CMakeLists.txt): nothing here may be called before the processor is known to have it.
// Eight streams, one in each 32-bit lane.

#include <immintrin.h>

#include "md5_lanes_kernels.h"
#include "md5_rounds.h"

namespace pelk::recovery::md5 {
namespace {

struct Avx2 {
    using Vector = __m256i;
    static Vector Add(Vector a, Vector b) { return _mm256_add_epi32(a, b); }
    static Vector Constant(std::uint32_t k) { return _mm256_set1_epi32(static_cast<int>(k)); }
    template <int R> static Vector RotateLeft(Vector v)
    {
        return _mm256_or_si256(_mm256_slli_epi32(v, R), _mm256_srli_epi32(v, 32 - R));
    }
    static Vector F(Vector b, Vector c, Vector d) // d ^ (b & (c ^ d))
    {
        return _mm256_xor_si256(d, _mm256_and_si256(b, _mm256_xor_si256(c, d)));
    }
    static Vector G(Vector b, Vector c, Vector d) // c ^ (d & (b ^ c))
    {
        return _mm256_xor_si256(c, _mm256_and_si256(d, _mm256_xor_si256(b, c)));
    }
    static Vector H(Vector b, Vector c, Vector d) { return _mm256_xor_si256(_mm256_xor_si256(b, c), d); }
    static Vector I(Vector b, Vector c, Vector d)
    {
        return _mm256_xor_si256(c, _mm256_or_si256(b, _mm256_xor_si256(d, _mm256_set1_epi32(-1))));
    }
};

// rows[i] is eight words of lane i; words[j] becomes word j of every lane.
void Transpose(const __m256i* rows, __m256i* words)
{
    __m256i pairs[8];
    for (int k = 0; k < 4; ++k) {
        pairs[2 * k] = _mm256_unpacklo_epi32(rows[2 * k], rows[2 * k + 1]);
        pairs[2 * k + 1] = _mm256_unpackhi_epi32(rows[2 * k], rows[2 * k + 1]);
    }
    // quads[4k + m], 128-bit half h: word 4h + m of rows 4k to 4k + 3.
    __m256i quads[8];
    for (int k = 0; k < 2; ++k) {
        quads[4 * k] = _mm256_unpacklo_epi64(pairs[4 * k], pairs[4 * k + 2]);
        quads[4 * k + 1] = _mm256_unpackhi_epi64(pairs[4 * k], pairs[4 * k + 2]);
        quads[4 * k + 2] = _mm256_unpacklo_epi64(pairs[4 * k + 1], pairs[4 * k + 3]);
        quads[4 * k + 3] = _mm256_unpackhi_epi64(pairs[4 * k + 1], pairs[4 * k + 3]);
    }
    for (int m = 0; m < 4; ++m) {
        words[m] = _mm256_permute2x128_si256(quads[m], quads[4 + m], 0x20);
        words[4 + m] = _mm256_permute2x128_si256(quads[m], quads[4 + m], 0x31);
    }
}

} // namespace

void CompressEight(Md5Words* states, const std::uint8_t* const* data, std::size_t count, std::size_t blocks)
{
    // Missing lanes repeat the first stream; their results are dropped.
    const std::uint8_t* from[8];
    alignas(32) std::uint32_t a[8], b[8], c[8], d[8];
    for (std::size_t i = 0; i < 8; ++i) {
        const std::size_t lane = i < count ? i : 0;
        from[i] = data[lane];
        a[i] = states[lane].a;
        b[i] = states[lane].b;
        c[i] = states[lane].c;
        d[i] = states[lane].d;
    }
    __m256i va = _mm256_load_si256(reinterpret_cast<const __m256i*>(a));
    __m256i vb = _mm256_load_si256(reinterpret_cast<const __m256i*>(b));
    __m256i vc = _mm256_load_si256(reinterpret_cast<const __m256i*>(c));
    __m256i vd = _mm256_load_si256(reinterpret_cast<const __m256i*>(d));
    for (std::size_t block = 0; block < blocks; ++block) {
        __m256i words[16];
        for (int half = 0; half < 2; ++half) {
            __m256i rows[8];
            for (int i = 0; i < 8; ++i)
                rows[i] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from[i] + 64 * block + 32 * half));
            Transpose(rows, words + 8 * half);
        }
        Compress<Avx2>(va, vb, vc, vd, words);
    }
    _mm256_store_si256(reinterpret_cast<__m256i*>(a), va);
    _mm256_store_si256(reinterpret_cast<__m256i*>(b), vb);
    _mm256_store_si256(reinterpret_cast<__m256i*>(c), vc);
    _mm256_store_si256(reinterpret_cast<__m256i*>(d), vd);
    for (std::size_t i = 0; i < count; ++i)
        states[i] = {a[i], b[i], c[i], d[i]};
}

} // namespace pelk::recovery::md5
