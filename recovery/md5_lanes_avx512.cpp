// Built with -mavx512f (see CMakeLists.txt): nothing here may be called before the processor is known to have
// it. Sixteen streams, one in each 32-bit lane.

#include <immintrin.h>

#include "md5_lanes_kernels.h"
#include "md5_rounds.h"

namespace pelk::recovery::md5 {
namespace {

struct Avx512 {
    using Vector = __m512i;
    static Vector Add(Vector a, Vector b) { return _mm512_add_epi32(a, b); }
    static Vector Constant(std::uint32_t k) { return _mm512_set1_epi32(static_cast<int>(k)); }
    template <int R> static Vector RotateLeft(Vector v) { return _mm512_rol_epi32(v, R); }
    static Vector F(Vector b, Vector c, Vector d) { return _mm512_ternarylogic_epi32(b, c, d, 0xCA); }
    static Vector G(Vector b, Vector c, Vector d) { return _mm512_ternarylogic_epi32(d, b, c, 0xCA); }
    static Vector H(Vector b, Vector c, Vector d) { return _mm512_ternarylogic_epi32(b, c, d, 0x96); }
    static Vector I(Vector b, Vector c, Vector d) { return _mm512_ternarylogic_epi32(b, c, d, 0x39); }
};

// rows[i] is lane i's block; words[j] becomes word j of every lane.
void Transpose(const __m512i* rows, __m512i* words)
{
    __m512i pairs[16];
    for (int k = 0; k < 8; ++k) {
        pairs[2 * k] = _mm512_unpacklo_epi32(rows[2 * k], rows[2 * k + 1]);
        pairs[2 * k + 1] = _mm512_unpackhi_epi32(rows[2 * k], rows[2 * k + 1]);
    }
    // quads[4k + m], 128-bit chunk q: word 4q + m of rows 4k to 4k + 3.
    __m512i quads[16];
    for (int k = 0; k < 4; ++k) {
        quads[4 * k] = _mm512_unpacklo_epi64(pairs[4 * k], pairs[4 * k + 2]);
        quads[4 * k + 1] = _mm512_unpackhi_epi64(pairs[4 * k], pairs[4 * k + 2]);
        quads[4 * k + 2] = _mm512_unpacklo_epi64(pairs[4 * k + 1], pairs[4 * k + 3]);
        quads[4 * k + 3] = _mm512_unpackhi_epi64(pairs[4 * k + 1], pairs[4 * k + 3]);
    }
    for (int m = 0; m < 4; ++m) { // the 128-bit chunks of rows 0-3, 4-7, 8-11, 12-15 side by side
        const __m512i low01 = _mm512_shuffle_i32x4(quads[m], quads[4 + m], 0x44);
        const __m512i high01 = _mm512_shuffle_i32x4(quads[m], quads[4 + m], 0xEE);
        const __m512i low23 = _mm512_shuffle_i32x4(quads[8 + m], quads[12 + m], 0x44);
        const __m512i high23 = _mm512_shuffle_i32x4(quads[8 + m], quads[12 + m], 0xEE);
        words[m] = _mm512_shuffle_i32x4(low01, low23, 0x88);
        words[4 + m] = _mm512_shuffle_i32x4(low01, low23, 0xDD);
        words[8 + m] = _mm512_shuffle_i32x4(high01, high23, 0x88);
        words[12 + m] = _mm512_shuffle_i32x4(high01, high23, 0xDD);
    }
}

} // namespace

void CompressSixteen(Md5Words* states, const std::uint8_t* const* data, std::size_t count, std::size_t blocks)
{
    // Missing lanes repeat the first stream; their results are dropped.
    const std::uint8_t* from[16];
    alignas(64) std::uint32_t a[16], b[16], c[16], d[16];
    for (std::size_t i = 0; i < 16; ++i) {
        const std::size_t lane = i < count ? i : 0;
        from[i] = data[lane];
        a[i] = states[lane].a;
        b[i] = states[lane].b;
        c[i] = states[lane].c;
        d[i] = states[lane].d;
    }
    __m512i va = _mm512_load_si512(a), vb = _mm512_load_si512(b), vc = _mm512_load_si512(c), vd = _mm512_load_si512(d);
    for (std::size_t block = 0; block < blocks; ++block) {
        __m512i rows[16];
        __m512i words[16];
        for (int i = 0; i < 16; ++i)
            rows[i] = _mm512_loadu_si512(from[i] + 64 * block);
        Transpose(rows, words);
        Compress<Avx512>(va, vb, vc, vd, words);
    }
    _mm512_store_si512(a, va);
    _mm512_store_si512(b, vb);
    _mm512_store_si512(c, vc);
    _mm512_store_si512(d, vd);
    for (std::size_t i = 0; i < count; ++i)
        states[i] = {a[i], b[i], c[i], d[i]};
}

} // namespace pelk::recovery::md5
