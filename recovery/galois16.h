#pragma once

// Arithmetic in GF(2^16) with the generator polynomial x^16 + x^12 + x^3 + x + 1 (0x1100B), the field the
// recovery files' Reed-Solomon code works in, and multiplication of whole regions of 16-bit little-endian
// words by one field element, the operation that making and using recovery data spends its time in.

#include <cstddef>
#include <cstdint>

namespace pelk::recovery {

using Gf16 = std::uint16_t;

Gf16 GfMultiply(Gf16 a, Gf16 b);
// The element whose product with `a` is 1; `a` must not be 0.
Gf16 GfInverse(Gf16 a);
Gf16 GfPower(Gf16 base, std::uint32_t exponent);

// dest[i] ^= factor * source[i] for every 16-bit word of `bytes` bytes (an even count).
class RegionMultiplier {
public:
    virtual ~RegionMultiplier() = default;
    virtual void multiplyAdd(const void* source, void* dest, Gf16 factor, std::size_t bytes) const = 0;
    virtual const char* name() const = 0;
};

// Two 256-entry product tables per factor, portable C++.
const RegionMultiplier& TableRegionMultiplier();
// The SIMD routines of the gf-complete library, or null when it cannot be set up for this field.
const RegionMultiplier* SimdRegionMultiplier();
// The faster of the two on this machine (measured once: see the benchmark notes), for every run.
const RegionMultiplier& FastestRegionMultiplier();

} // namespace pelk::recovery
