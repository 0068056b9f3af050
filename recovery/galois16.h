#pragma once

// Arithmetic in GF(2^16) with the generator polynomial x^16 + x^12 + x^3 + x + 1 (0x1100B), the field the
// recovery files' Reed-Solomon code works in, and multiplication of whole regions of 16-bit little-endian
// words by field elements, the operation that making and using recovery data spends its time in.

#include <cstddef>
#include <cstdint>
#include <span>

namespace pelk::recovery {

using Gf16 = std::uint16_t;

Gf16 GfMultiply(Gf16 a, Gf16 b);
// The element whose product with `a` is 1; `a` must not be 0.
Gf16 GfInverse(Gf16 a);
Gf16 GfPower(Gf16 base, std::uint32_t exponent);

// Regions are `bytes` bytes (an even count) of 16-bit words, at any alignment.
class RegionMultiplier {
public:
    virtual ~RegionMultiplier() = default;
    // dest[i] ^= factor * source[i] for every word i.
    virtual void multiplyAdd(const void* source, void* dest, Gf16 factor, std::size_t bytes) const = 0;
    // dest[i] ^= the sum over k of factors[k] * sources[k][i]: one pass over dest for several sources where the
    // routine can (sources and factors have the same size).
    virtual void multiplyAddSum(std::span<const std::uint8_t* const> sources, std::span<const Gf16> factors, void* dest,
                                std::size_t bytes) const;
    virtual const char* name() const = 0;
};

// Two 256-entry product tables per factor, portable C++: what every other routine is checked against.
const RegionMultiplier& TableRegionMultiplier();
// Every routine this processor can run, the fastest first and the table routine last.
std::span<const RegionMultiplier* const> RegionMultipliers();
// The first of RegionMultipliers(), for every run.
const RegionMultiplier& FastestRegionMultiplier();

} // namespace pelk::recovery
