/*
 * Adds factor times source into dest by XOR, over regions of 16-bit words whose arithmetic is that
 * of a field with 65536 elements. Scalar products come from log and power tables, and every region
 * routine derives its lookup tables or bit matrices from those products, so all routines share one
 * definition of multiplication. The processor's features decide which routines are offered, with
 * the plain table routine last; it also finishes the tails that the wider kernels leave. Shared
 * tables are function-local statics, built on first use and only read afterwards.
 */
#include "galois16.h"

#include <array>
#include <vector>

#include "region_kernels.h"

namespace pelk::recovery {
namespace {

constexpr std::uint32_t kPolynomial = 0x1100B;
constexpr std::uint32_t kOrder = 65535; // of the multiplicative group

struct LogTables {
    // The largest sum of two logs is 65534 + 65534 = 131068, still inside the 131070 entries.
    std::array<Gf16, 2 * kOrder> exp{}; // doubled so that a sum of two logs needs no reduction
    // log[0] keeps its initial 0, the same as log[1], because zero is no power of the generator;
    // callers must deal with zero before looking it up.
    std::array<std::uint32_t, 65536> log{};

    LogTables()
    {
        std::uint32_t value = 1;
        for (std::uint32_t power = 0; power < kOrder; ++power) {
            exp[power] = static_cast<Gf16>(value);
            exp[power + kOrder] = static_cast<Gf16>(value);
            log[value] = power;
            // Doubling steps to the next power of 2. When bit 16 comes up, the XOR clears it and
            // folds the rest back into 16 bits: 0x8000 becomes 0x10000, then 0x100B.
            value <<= 1;
            if (value & 0x10000)
                value ^= kPolynomial;
        }
    }
};

const LogTables& Tables()
{
    // A function-local static is ready even when another static's initializer multiplies first,
    // and concurrent first calls build it once.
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
        // Each round doubles the filled part of both tables: entries below step are done, and
        // adding the new bit's product gives the next step entries. At bit 2, low[5] = low[1] ^
        // factor * 4.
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
        // Words are read low byte first whatever the host's byte order. An odd last byte belongs
        // to no word and is left alone.
        for (std::size_t at = 0; at + 1 < bytes; at += 2) {
            const Gf16 product = low[in[at]] ^ high[in[at + 1]];
            out[at] ^= static_cast<unsigned char>(product & 0xFF);
            out[at + 1] ^= static_cast<unsigned char>(product >> 8);
        }
    }
    const char* name() const override { return "table"; }
};

// A kernel's form of a factor is linear in the factor, so it is the sum of the forms of the factor's four
// nibbles, each taken from a table made once: a few loads and XORs, where the coder asks for one for every
// source, target and stretch.
template <typename Form> class NibbleForms {
public:
    // Every form made here must be plain bytes in which XOR is the sum, since of() combines them
    // bytewise; a form with carries or pointers would break it.
    explicit NibbleForms(Form (*make)(Gf16))
    {
        for (unsigned k = 0; k < 4; ++k) {
            for (unsigned n = 0; n < 16; ++n)
                m_forms[k][n] = make(static_cast<Gf16>(n << (4 * k)));
        }
    }
    Form of(Gf16 factor) const
    {
        // For factor 0x1234 this XORs the forms of 0x0004, 0x0030, 0x0200 and 0x1000.
        Form form = m_forms[0][factor & 15];
        for (unsigned k = 1; k < 4; ++k)
            AddInto(form, m_forms[k][(factor >> (4 * k)) & 15]);
        return form;
    }

private:
    static void AddInto(Form& into, const Form& other)
    {
        auto* a = reinterpret_cast<unsigned char*>(&into);
        const auto* b = reinterpret_cast<const unsigned char*>(&other);
        for (std::size_t i = 0; i < sizeof(Form); ++i)
            a[i] ^= b[i];
    }
    std::array<std::array<Form, 16>, 4> m_forms{};
};

// Splits a word into four nibbles, k = 0 the lowest, and stores each nibble's product as separate
// low and high bytes. The product of 0xABCD is the XOR of entries [0][13], [1][12], [2][11] and
// [3][10].
kernels::NibbleTables MakeNibbleTables(Gf16 factor)
{
    kernels::NibbleTables tables{};
    for (unsigned k = 0; k < 4; ++k) {
        for (unsigned n = 0; n < 16; ++n) {
            const Gf16 product = GfMultiply(factor, static_cast<Gf16>(n << (4 * k)));
            tables.low[k][n] = static_cast<std::uint8_t>(product & 0xFF);
            tables.high[k][n] = static_cast<std::uint8_t>(product >> 8);
        }
    }
    return tables;
}

// The 8x8 block of the product's bit matrix from input byte `from` (0 low, 1 high) to output byte `to`.
std::uint64_t Block(Gf16 factor, unsigned to, unsigned from)
{
    std::uint64_t matrix = 0;
    for (unsigned i = 0; i < 8; ++i) { // output bit
        std::uint64_t row = 0;
        for (unsigned j = 0; j < 8; ++j) { // input bit
            // The product of a single input bit is one column of the matrix; the output bits set
            // in it are those which that input bit flips.
            const Gf16 column = GfMultiply(factor, static_cast<Gf16>(1u << (8 * from + j)));
            row |= static_cast<std::uint64_t>((column >> (8 * to + i)) & 1u) << j;
        }
        // Output bit 0's row goes into the top byte, the row order GFNI's affine instruction
        // expects. With factor 1 and to == from the result is the identity, 0x0102040810204080.
        matrix |= row << (8 * (7 - i));
    }
    return matrix;
}

kernels::BitMatrices MakeBitMatrices(Gf16 factor)
{
    // The order is output byte first, then input byte: low from low, low from high, high from low,
    // high from high.
    return {Block(factor, 0, 0), Block(factor, 0, 1), Block(factor, 1, 0), Block(factor, 1, 1)};
}

const NibbleForms<kernels::NibbleTables>& NibbleTablesForms()
{
    static const NibbleForms<kernels::NibbleTables> forms(MakeNibbleTables);
    return forms;
}

const NibbleForms<kernels::BitMatrices>& BitMatricesForms()
{
    static const NibbleForms<kernels::BitMatrices> forms(MakeBitMatrices);
    return forms;
}

using ShuffleKernel = void (*)(const std::uint8_t*, std::uint8_t*, std::size_t, const kernels::NibbleTables&);

// The whole blocks of a region by a kernel, the rest by the table routine.
class ShuffleMultiplier final : public RegionMultiplier {
public:
    // The name is kept as a pointer, so it must outlive the object. The block must be even, or the
    // tail would start in the middle of a word.
    ShuffleMultiplier(ShuffleKernel kernel, std::size_t block, const char* name)
        : m_kernel(kernel)
        , m_block(block)
        , m_name(name)
    {
    }
    void multiplyAdd(const void* source, void* dest, Gf16 factor, std::size_t bytes) const override
    {
        if (factor == 0)
            return;
        const auto* in = static_cast<const std::uint8_t*>(source);
        auto* out = static_cast<std::uint8_t*>(dest);
        // With a block of 32, a region of 100 bytes gives 96 to the kernel and 4 to the table
        // routine.
        const std::size_t whole = bytes / m_block * m_block;
        if (whole > 0)
            m_kernel(in, out, whole, NibbleTablesForms().of(factor));
        if (whole < bytes)
            TableRegionMultiplier().multiplyAdd(in + whole, out + whole, factor, bytes - whole);
    }
    const char* name() const override { return m_name; }

private:
    ShuffleKernel m_kernel;
    std::size_t m_block;
    const char* m_name;
};

class GfniMultiplier final : public RegionMultiplier {
public:
    void multiplyAdd(const void* source, void* dest, Gf16 factor, std::size_t bytes) const override
    {
        const auto* in = static_cast<const std::uint8_t*>(source);
        multiplyAddSum(std::span(&in, 1), std::span(&factor, 1), dest, bytes);
    }
    // Gathers sources with nonzero factors into groups, so that one kernel call adds several
    // products to dest. Since XOR does not depend on order, tails and groups may be added in any
    // sequence. There must be a factor for every source.
    void multiplyAddSum(std::span<const std::uint8_t* const> sources, std::span<const Gf16> factors, void* dest,
                        std::size_t bytes) const override
    {
        auto* out = static_cast<std::uint8_t*>(dest);
        const std::size_t whole = bytes / kernels::kGfniBlock * kernels::kGfniBlock;
        std::array<const std::uint8_t*, kernels::kGfniMostSources> group{};
        std::array<kernels::BitMatrices, kernels::kGfniMostSources> matrices{};
        std::size_t held = 0;
        const auto flush = [&] {
            kernels::MultiplyAddGfni(group.data(), matrices.data(), held, out, whole);
            held = 0;
        };
        for (std::size_t k = 0; k < sources.size(); ++k) {
            if (factors[k] == 0)
                continue;
            // The tail is done before the test for an empty whole part; otherwise a region shorter
            // than one block would be skipped altogether.
            if (whole < bytes)
                TableRegionMultiplier().multiplyAdd(sources[k] + whole, out + whole, factors[k], bytes - whole);
            if (whole == 0)
                continue;
            group[held] = sources[k];
            matrices[held] = BitMatricesForms().of(factors[k]);
            if (++held == group.size())
                flush();
        }
        if (held > 0)
            flush();
    }
    const char* name() const override { return "avx512-gfni"; }
};

// Asked once: the processor's features, including whether the system saves the wide registers.
std::vector<const RegionMultiplier*> Available()
{
    // The order of the checks is the ranking: FastestRegionMultiplier takes the first entry
    // without measuring anything, so a new routine must be inserted by its expected speed.
    std::vector<const RegionMultiplier*> found;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    if (avx512 && __builtin_cpu_supports("gfni")) {
        static const GfniMultiplier gfni;
        found.push_back(&gfni);
    }
    if (avx512) {
        static const ShuffleMultiplier wide(kernels::MultiplyAddAvx512, kernels::kAvx512Block, "avx512bw");
        found.push_back(&wide);
    }
    if (__builtin_cpu_supports("avx2")) {
        static const ShuffleMultiplier avx2(kernels::MultiplyAddAvx2, kernels::kAvx2Block, "avx2");
        found.push_back(&avx2);
    }
    if (__builtin_cpu_supports("ssse3")) {
        static const ShuffleMultiplier ssse3(kernels::MultiplyAddSsse3, kernels::kSsse3Block, "ssse3");
        found.push_back(&ssse3);
    }
#endif
    // Added unconditionally, so the list is never empty and taking its front is valid on any
    // processor.
    found.push_back(&TableRegionMultiplier());
    return found;
}

} // namespace

// Makes one pass over dest per source; a multiplier that can combine sources overrides it.
void RegionMultiplier::multiplyAddSum(std::span<const std::uint8_t* const> sources, std::span<const Gf16> factors,
                                      void* dest, std::size_t bytes) const
{
    for (std::size_t k = 0; k < sources.size(); ++k)
        multiplyAdd(sources[k], dest, factors[k], bytes);
}

// Adds logs instead of multiplying: 2 * 0x8000 has logs 1 + 15, and exp[16] is 0x100B. Zero has no
// log, hence the early return.
Gf16 GfMultiply(Gf16 a, Gf16 b)
{
    if (a == 0 || b == 0)
        return 0;
    const LogTables& tables = Tables();
    return tables.exp[tables.log[a] + tables.log[b]];
}

// Takes a nonzero element, as zero has no inverse. For 2, whose log is 1, the result is
// exp[65534]: the two logs add up to 65535, a full turn back to 1.
Gf16 GfInverse(Gf16 a)
{
    const LogTables& tables = Tables();
    return tables.exp[(kOrder - tables.log[a]) % kOrder];
}

Gf16 GfPower(Gf16 base, std::uint32_t exponent)
{
    // Tested before the base, so zero to the power zero is 1.
    if (exponent == 0)
        return 1;
    if (base == 0)
        return 0;
    const LogTables& tables = Tables();
    // Widened to 64 bits because a log times a large exponent overflows 32. Base 4 has log 2, so
    // exponent 40000 gives 80000 % 65535 = 14465.
    const auto log = static_cast<std::uint64_t>(tables.log[base]) * exponent % kOrder;
    return tables.exp[log];
}

const RegionMultiplier& TableRegionMultiplier()
{
    static const TableMultiplier multiplier;
    return multiplier;
}

std::span<const RegionMultiplier* const> RegionMultipliers()
{
    static const std::vector<const RegionMultiplier*> multipliers = Available();
    return multipliers;
}

const RegionMultiplier& FastestRegionMultiplier()
{
    return *RegionMultipliers().front();
}

} // namespace pelk::recovery
