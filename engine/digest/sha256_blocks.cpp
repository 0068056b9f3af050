#include "engine/digest/sha256_blocks.h"

#include <utility>

#include <cpuid.h>
#include <immintrin.h>

// Written after the definition of SHA-256 (FIPS 180-4, section 6.2) and the instructions' semantics:
// SHA256RNDS2 makes two rounds on the working variables held as {A,B,E,F} and {C,D,G,H} with two words of
// W+K, SHA256MSG1 and SHA256MSG2 the two halves of four words of the message schedule.
#define PELK_SHA_CODE [[gnu::target("sha,sse4.1"), gnu::always_inline]] inline

namespace pelk {
namespace {

alignas(16) constexpr std::uint32_t kRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// One message being compressed: its working variables and the last sixteen words of its schedule, four in
// each of `w` (words 4g..4g+3 in w[g % 4]).
struct Lane {
    __m128i abef;
    __m128i cdgh;
    __m128i w[4];
    const std::uint8_t* data;
};

PELK_SHA_CODE Lane Load(const Sha256State& state, const std::uint8_t* data)
{
    // H0..H3 and H4..H7 as lanes 0..3 of two registers, rearranged into {F,E,B,A} and {H,G,D,C} (lane 0
    // first), the order the round instruction takes.
    const __m128i dcba = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state.data())), 0xB1);
    const __m128i hgfe = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state.data() + 4)), 0x1B);
    Lane lane{};
    lane.abef = _mm_alignr_epi8(dcba, hgfe, 8);
    lane.cdgh = _mm_blend_epi16(hgfe, dcba, 0xF0);
    lane.data = data;
    return lane;
}

PELK_SHA_CODE void Store(const Lane& lane, Sha256State& state)
{
    const __m128i feba = _mm_shuffle_epi32(lane.abef, 0x1B);
    const __m128i dchg = _mm_shuffle_epi32(lane.cdgh, 0xB1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state.data()), _mm_blend_epi16(feba, dchg, 0xF0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state.data() + 4), _mm_alignr_epi8(dchg, feba, 8));
}

// Rounds 4g..4g+3 of the block at lane.data, with the schedule's words 4g..4g+3 made first.
template <int G> PELK_SHA_CODE void FourRounds(Lane& lane)
{
    __m128i& words = lane.w[G % 4];
    if constexpr (G < 4) {
        // The block's words are big-endian.
        const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
        words = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lane.data + 16 * G)), byteSwap);
    } else {
        // W[t] = σ1(W[t-2]) + W[t-7] + σ0(W[t-15]) + W[t-16] for t = 4g..4g+3.
        const __m128i& before = lane.w[(G + 3) % 4]; // W[4g-4..4g-1]
        const __m128i sevenBack = _mm_alignr_epi8(before, lane.w[(G + 2) % 4], 4);
        words = _mm_sha256msg2_epu32(_mm_add_epi32(_mm_sha256msg1_epu32(words, lane.w[(G + 1) % 4]), sevenBack),
                                     before);
    }
    const __m128i wk = _mm_add_epi32(words, _mm_load_si128(reinterpret_cast<const __m128i*>(&kRoundConstants[4 * G])));
    // Each instruction leaves the new {A,B,E,F}; the old one is then {C,D,G,H}.
    lane.cdgh = _mm_sha256rnds2_epu32(lane.cdgh, lane.abef, wk);
    lane.abef = _mm_sha256rnds2_epu32(lane.abef, lane.cdgh, _mm_shuffle_epi32(wk, 0x0E));
}

template <int G, std::size_t... L> PELK_SHA_CODE void FourRoundsOfEach(Lane* lanes, std::index_sequence<L...>)
{
    (FourRounds<G>(lanes[L]), ...);
}

// One block of every lane, their instructions interleaved.
template <std::size_t N, int... G> PELK_SHA_CODE void Block(Lane* lanes, std::integer_sequence<int, G...>)
{
    __m128i abef[N];
    __m128i cdgh[N];
    for (std::size_t l = 0; l < N; ++l) {
        abef[l] = lanes[l].abef;
        cdgh[l] = lanes[l].cdgh;
    }
    (FourRoundsOfEach<G>(lanes, std::make_index_sequence<N>{}), ...);
    for (std::size_t l = 0; l < N; ++l) {
        lanes[l].abef = _mm_add_epi32(lanes[l].abef, abef[l]);
        lanes[l].cdgh = _mm_add_epi32(lanes[l].cdgh, cdgh[l]);
        lanes[l].data += kSha256BlockSize;
    }
}

template <std::size_t N> PELK_SHA_CODE void Blocks(Lane* lanes, std::size_t blocks)
{
    for (; blocks > 0; --blocks)
        Block<N>(lanes, std::make_integer_sequence<int, 16>{});
}

} // namespace

bool HasShaInstructions()
{
    // Asked of the processor itself: not every compiler's __builtin_cpu_supports knows the SHA extensions.
    static const bool has = [] {
        unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
        if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
            return false;
        const bool ssse3AndSse41 = (ecx & bit_SSSE3) != 0 && (ecx & bit_SSE4_1) != 0;
        if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx))
            return false;
        return ssse3AndSse41 && (ebx & bit_SHA) != 0;
    }();
    return has;
}

[[gnu::target("sha,sse4.1")]] void CompressSha256Blocks(Sha256State& state, const std::uint8_t* data,
                                                         std::size_t blocks)
{
    Lane lane = Load(state, data);
    Blocks<1>(&lane, blocks);
    Store(lane, state);
}

[[gnu::target("sha,sse4.1")]] void CompressSha256BlockPairs(Sha256State& first, const std::uint8_t* firstData,
                                                             Sha256State& second, const std::uint8_t* secondData,
                                                             std::size_t blocks)
{
    Lane lanes[2] = {Load(first, firstData), Load(second, secondData)};
    Blocks<2>(lanes, blocks);
    Store(lanes[0], first);
    Store(lanes[1], second);
}

} // namespace pelk
