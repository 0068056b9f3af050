/*
 * Multiplies, inverts and raises elements of GF(2^16) by adding, negating and scaling their
 * logarithms, and multiplies whole regions by one factor. Regions have two implementations behind
 * one interface: product tables filled through GfMultiply, and gf-complete's SIMD routine, which
 * leaves factor 1 and short regions to the portable code. The tables and multipliers are
 * function-local statics, set up on first use and only read afterwards.
 */
#include "galois16.h"

#include <array>
#include <climits>
#include <cstring>
#include <mutex>

extern "C" {
#include <gf_complete.h>
}

namespace pelk::recovery {
namespace {

constexpr std::uint32_t kPolynomial = 0x1100B;
constexpr std::uint32_t kOrder = 65535; // of the multiplicative group

struct LogTables {
    std::array<Gf16, 2 * kOrder> exp{}; // doubled so that a sum of two logs needs no reduction
    std::array<std::uint32_t, 65536> log{};

    // Walks the powers of 2, which pass through every nonzero element once before returning to 1.
    // Zero has no logarithm: log[0] stays 0, the same as log[1], so zero operands must be dealt
    // with before a lookup.
    LogTables()
    {
        std::uint32_t value = 1;
        for (std::uint32_t power = 0; power < kOrder; ++power) {
            exp[power] = static_cast<Gf16>(value);
            exp[power + kOrder] = static_cast<Gf16>(value);
            log[value] = power;
            value <<= 1;
            // Brings the value back to 16 bits: 0x8000 doubles to 0x10000, and the XOR leaves
            // 0x100B.
            if (value & 0x10000)
                value ^= kPolynomial;
        }
    }
};

const LogTables& Tables()
{
    static const LogTables tables;
    return tables;
}

class TableMultiplier final : public RegionMultiplier {
public:
    void multiplyAdd(const void* source, void* dest, Gf16 factor, std::size_t bytes) const override
    {
        if (factor == 0)
            return;
        // low[b] = factor * b, high[b] = factor * (b << 8): a word's product is low[lo] ^ high[hi].
        std::array<Gf16, 256> low{};
        std::array<Gf16, 256> high{};
        // A product of a sum is the XOR of the products, so each bit doubles the filled part: at
        // step 4, low[5] is low[1] ^ lowBit. That takes 8 field multiplications per table instead
        // of 256.
        for (unsigned bit = 0; bit < 8; ++bit) {
            const Gf16 lowBit = GfMultiply(factor, static_cast<Gf16>(1u << bit));
            const Gf16 highBit = GfMultiply(factor, static_cast<Gf16>(1u << (bit + 8)));
            const unsigned step = 1u << bit;
            for (unsigned b = 0; b < step; ++b) {
                low[step + b] = low[b] ^ lowBit;
                high[step + b] = high[b] ^ highBit;
            }
        }
        const auto* in = static_cast<const unsigned char*>(source);
        auto* out = static_cast<unsigned char*>(dest);
        // Working byte by byte keeps the words little-endian on any machine and needs no
        // alignment. An odd last byte would be left as it is.
        for (std::size_t at = 0; at + 1 < bytes; at += 2) {
            const Gf16 product = low[in[at]] ^ high[in[at + 1]];
            out[at] ^= static_cast<unsigned char>(product & 0xFF);
            out[at + 1] ^= static_cast<unsigned char>(product >> 8);
        }
    }
    const char* name() const override { return "table"; }
};

void AddOrTable(const void* source, void* dest, Gf16 factor, std::size_t bytes)
{
    if (factor != 1) {
        TableRegionMultiplier().multiplyAdd(source, dest, factor, bytes);
        return;
    }
    // Multiplying by 1 changes nothing, so the product is the source itself and adding is a plain
    // XOR.
    const auto* in = static_cast<const unsigned char*>(source);
    auto* out = static_cast<unsigned char*>(dest);
    for (std::size_t at = 0; at < bytes; ++at)
        out[at] ^= in[at];
}

class SimdMultiplier final : public RegionMultiplier {
public:
    bool setUp()
    {
        // SPLIT 16,4 is the region method with SSSE3/AVX2 shuffles; the standard word mapping keeps the
        // words where the recovery files have them (little-endian, as this machine).
        return gf_init_hard(&m_field, 16, GF_MULT_SPLIT_TABLE, GF_REGION_DEFAULT, GF_DIVIDE_DEFAULT, kPolynomial,
                            16, 4, nullptr, nullptr) != 0;
    }
    void multiplyAdd(const void* source, void* dest, Gf16 factor, std::size_t bytes) const override
    {
        if (factor == 0)
            return;
        if (factor == 1 || bytes < 64) {
            // The library's own adding of a region (factor 1) reads past the end of short regions.
            AddOrTable(source, dest, factor, bytes);
            return;
        }
        auto* field = const_cast<gf_t*>(&m_field); // the library takes a non-const handle it only reads
        // The library takes the length as an int, so larger regions go in pieces: 3 GiB makes
        // three calls. The piece size is even, so no word is split.
        constexpr std::size_t kLargestCall = std::size_t{1} << 30;
        const auto* in = static_cast<const unsigned char*>(source);
        auto* out = static_cast<unsigned char*>(dest);
        while (bytes > 0) {
            const std::size_t now = bytes < kLargestCall ? bytes : kLargestCall;
            // The final 1 asks the library to XOR the product into `out` rather than overwrite it.
            field->multiply_region.w32(field, const_cast<unsigned char*>(in), out, factor, static_cast<int>(now), 1);
            in += now;
            out += now;
            bytes -= now;
        }
    }
    const char* name() const override { return "gf-complete"; }

private:
    gf_t m_field{};
};

} // namespace

Gf16 GfMultiply(Gf16 a, Gf16 b)
{
    if (a == 0 || b == 0)
        return 0;
    const LogTables& tables = Tables();
    // Two logs add up to at most 131068, within the 131070 entries of the doubled table.
    return tables.exp[tables.log[a] + tables.log[b]];
}

Gf16 GfInverse(Gf16 a)
{
    const LogTables& tables = Tables();
    // The remainder matters for a = 1, whose log is 0: 65535 becomes 0, and exp[0] is 1.
    return tables.exp[(kOrder - tables.log[a]) % kOrder];
}

Gf16 GfPower(Gf16 base, std::uint32_t exponent)
{
    // Tested before the base, so 0 to the power 0 is 1.
    if (exponent == 0)
        return 1;
    if (base == 0)
        return 0;
    const LogTables& tables = Tables();
    // In 64 bits, since a log times a 32-bit exponent can exceed 32. Powers repeat every kOrder
    // steps, so the remainder gives the same element.
    const auto log = static_cast<std::uint64_t>(tables.log[base]) * exponent % kOrder;
    return tables.exp[log];
}

const RegionMultiplier& TableRegionMultiplier()
{
    static const TableMultiplier multiplier;
    return multiplier;
}

const RegionMultiplier* SimdRegionMultiplier()
{
    static SimdMultiplier multiplier;
    // Runs setUp once, after `multiplier` exists, even when threads race; a failure is remembered,
    // and later calls return null too.
    static const bool ready = multiplier.setUp();
    return ready ? &multiplier : nullptr;
}

const RegionMultiplier& FastestRegionMultiplier()
{
    const RegionMultiplier* simd = SimdRegionMultiplier();
    return simd ? *simd : TableRegionMultiplier();
}

} // namespace pelk::recovery
