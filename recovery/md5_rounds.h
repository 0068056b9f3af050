#pragma once

// The MD5 compression function, written once over a vector type whose lanes are separate streams, and
// included by each file that builds it for its instruction set (and by md5_lanes.cpp for plain words). The
// steps are those of the MD5 definition: four rounds of sixteen, each adding a nonlinear function of three
// state words, a message word and a constant, rotating, and adding the next state word.

#include <cstddef>
#include <cstdint>

#include "md5_words.h"

namespace pelk::recovery::md5 {
namespace {

// floor(abs(sin(i + 1)) * 2^32)
constexpr std::uint32_t kSines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

constexpr int kShifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// V provides: Vector, Add, Constant, RotateLeft<r>, the round functions F (b ? c : d), G (d ? b : c),
// H (b ^ c ^ d) and I (c ^ (b | ~d)).
template <typename V, int Round>
typename V::Vector Mix(typename V::Vector b, typename V::Vector c, typename V::Vector d)
{
    if constexpr (Round == 0)
        return V::F(b, c, d);
    else if constexpr (Round == 1)
        return V::G(b, c, d);
    else if constexpr (Round == 2)
        return V::H(b, c, d);
    else
        return V::I(b, c, d);
}

template <int Step> constexpr int WordOf()
{
    constexpr int round = Step / 16;
    constexpr int i = Step % 16;
    return round == 0 ? i : round == 1 ? (5 * i + 1) % 16 : round == 2 ? (3 * i + 5) % 16 : (7 * i) % 16;
}

template <typename V, int Step>
void Steps(typename V::Vector& a, typename V::Vector& b, typename V::Vector& c, typename V::Vector& d,
           const typename V::Vector* words)
{
    if constexpr (Step < 64) {
        constexpr int round = Step / 16;
        const typename V::Vector sum =
            V::Add(V::Add(a, Mix<V, round>(b, c, d)), V::Add(words[WordOf<Step>()], V::Constant(kSines[Step])));
        const typename V::Vector next = V::Add(b, V::template RotateLeft<kShifts[round][Step % 4]>(sum));
        a = d;
        d = c;
        c = b;
        b = next;
        Steps<V, Step + 1>(a, b, c, d, words);
    }
}

// One block of every lane: words[j] holds message word j of each lane.
template <typename V>
void Compress(typename V::Vector& a, typename V::Vector& b, typename V::Vector& c, typename V::Vector& d,
              const typename V::Vector* words)
{
    typename V::Vector aa = a, bb = b, cc = c, dd = d;
    Steps<V, 0>(aa, bb, cc, dd, words);
    a = V::Add(a, aa);
    b = V::Add(b, bb);
    c = V::Add(c, cc);
    d = V::Add(d, dd);
}

} // namespace
} // namespace pelk::recovery::md5
