// The field, the coder and the solver against oracles no shortcut shares: the portable table routine
// against the SIMD library, products against shift-and-add, and rebuilt slices against the originals.

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include "recovery/galois16.h"
#include "recovery/slice_coder.h"
#include "support/labelled_cases.h"

namespace pelk::recovery {
namespace {

// Carry-less multiplication reduced by 0x1100B, one bit at a time.
Gf16 SlowMultiply(Gf16 a, Gf16 b)
{
    // Two 16-bit factors reach bit 30 at most, so the unreduced product fits in 32 bits.
    std::uint32_t product = 0;
    for (int bit = 0; bit < 16; ++bit) {
        if (b & (1u << bit))
            product ^= std::uint32_t{a} << bit;
    }
    // Goes from the top down, since each step clears its own bit and changes only lower ones,
    // which are still to be visited. For 0x8000 times 2 the product is 0x10000, and 0x10000 ^
    // 0x1100B leaves 0x100B.
    for (int bit = 31; bit >= 16; --bit) {
        if (product & (1u << bit))
            product ^= 0x1100Bu << (bit - 16);
    }
    return static_cast<Gf16>(product);
}

// The same size and seed give the same bytes again; the region test relies on this to recreate a
// buffer as it was before the call.
std::vector<std::uint8_t> RandomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes(size);
    for (auto& byte : bytes)
        byte = static_cast<std::uint8_t>(random());
    return bytes;
}

TEST(Galois16, ProductsInversesAndPowersAgreeWithShiftAndAdd)
{
    std::mt19937 random(7);
    for (int i = 0; i < 20000; ++i) {
        const auto a = static_cast<Gf16>(random());
        const auto b = static_cast<Gf16>(random());
        ASSERT_EQ(GfMultiply(a, b), SlowMultiply(a, b)) << a << " * " << b;
        // Zero has no inverse, and the random numbers may produce it.
        if (a != 0) {
            ASSERT_EQ(GfMultiply(a, GfInverse(a)), 1) << a;
        }
    }
    Gf16 power = 1;
    // The powers of 2 repeat after 65535 steps, so running to 70000 also covers exponents beyond
    // the first round. The slow product is taken after the comparison, which keeps power equal to
    // 2 to the e.
    for (std::uint32_t e = 0; e < 70000; ++e) {
        ASSERT_EQ(GfPower(2, e), power) << e;
        power = SlowMultiply(power, 2);
    }
}

TEST(Galois16, TableAndSimdRegionsAgreeOnEveryLengthAndAlignment)
{
    const RegionMultiplier* simd = SimdRegionMultiplier();
    // A null pointer here means the library gave no multiplier, and the calls below could not be
    // made.
    ASSERT_NE(simd, nullptr) << "gf-complete could not be set up for the field";
    const std::vector<std::uint8_t> source = RandomBytes(70000, 1);
    // Lengths are even because a word has two bytes. They lie below, on and just above round block
    // sizes: 66 is 64 and one word, 65538 is 65536 and one word. The longest with the largest
    // shift needs 65554 source bytes, within the 70000 made above.
    for (const std::size_t length : {2u, 6u, 30u, 64u, 66u, 4096u, 65538u}) {
        for (const std::size_t shift : {0u, 2u, 16u}) {
            for (const Gf16 factor : {Gf16{1}, Gf16{2}, Gf16{0x8000}, Gf16{0xBEEF}}) {
                // Both buffers start with the same random bytes rather than zeros, because the
                // routine adds to what is there. They are compared whole, so a write into the
                // bytes before the shift would show as well.
                std::vector<std::uint8_t> byTable = RandomBytes(length + shift, 2);
                std::vector<std::uint8_t> bySimd = byTable;
                TableRegionMultiplier().multiplyAdd(source.data() + shift, byTable.data() + shift, factor, length);
                simd->multiplyAdd(source.data() + shift, bySimd.data() + shift, factor, length);
                ASSERT_EQ(byTable, bySimd) << "length " << length << " shift " << shift << " factor " << factor;
                // Word i of the result is factor times word i, little-endian, added to what was there.
                const std::vector<std::uint8_t> before = RandomBytes(length + shift, 2);
                // The last word, where a routine working in blocks has its remainder: for length 6
                // it is word 2, bytes 4 and 5. The table and SIMD results agree on all words by
                // now, so this ties them to an independent product.
                const std::size_t word = length / 2 - 1;
                const auto in = static_cast<Gf16>(source[shift + 2 * word] | source[shift + 2 * word + 1] << 8);
                const auto was = static_cast<Gf16>(before[shift + 2 * word] | before[shift + 2 * word + 1] << 8);
                const auto now = static_cast<Gf16>(byTable[shift + 2 * word] | byTable[shift + 2 * word + 1] << 8);
                ASSERT_EQ(now, was ^ SlowMultiply(factor, in));
            }
        }
    }
}

TEST(InputSliceConstants, AreTwoToThePowersCoprimeTo65535)
{
    // 65535 is 3 * 5 * 17 * 257, so exactly 2 * 4 * 16 * 256 = 32768 exponents below it share no
    // factor with it. The test asks for all of them.
    const std::vector<Gf16> constants = InputSliceConstants(32768);
    ASSERT_EQ(constants.size(), 32768u);
    // 3, 5, 6, 9, 10, 12, 15, 17 and 18 are left out, each being divisible by 3, 5 or 17.
    const std::vector<std::uint32_t> firstExponents{1, 2, 4, 7, 8, 11, 13, 14, 16, 19};
    for (std::size_t i = 0; i < firstExponents.size(); ++i)
        EXPECT_EQ(constants[i], GfPower(2, firstExponents[i])) << i;
    // One flag for each 16-bit value. Two equal constants would give two input slices the same
    // factors in every recovery slice, and they could not be told apart when solving.
    std::vector<bool> seen(65536);
    for (const Gf16 c : constants) {
        ASSERT_FALSE(seen[c]) << "constant " << c << " twice";
        seen[c] = true;
    }
}

// Slices in one memory file: sources then targets, each `slice` bytes apart.
class Slices {
public:
    explicit Slices(std::size_t count, std::size_t slice) : m_slice(slice)
    {
        m_fd = memfd_create("slices", MFD_CLOEXEC);
        // Gives the file its full length at once, filled with zeros, so the part of a slice that
        // write() leaves out reads as zeros.
        EXPECT_EQ(ftruncate(m_fd, static_cast<off_t>(count * slice)), 0);
    }
    ~Slices() { close(m_fd); }
    int fd() const { return m_fd; }
    std::uint64_t at(std::size_t i) const { return i * m_slice; }
    // ASSERT_EQ leaves only this helper when it fails, not the test that called it.
    void write(std::size_t i, const std::vector<std::uint8_t>& bytes)
    {
        ASSERT_EQ(pwrite(m_fd, bytes.data(), bytes.size(), static_cast<off_t>(at(i))),
                  static_cast<ssize_t>(bytes.size()));
    }
    std::vector<std::uint8_t> read(std::size_t i, std::size_t length) const
    {
        std::vector<std::uint8_t> bytes(length);
        // EXPECT_EQ, because ASSERT_EQ cannot be used in a function that returns a value.
        EXPECT_EQ(pread(m_fd, bytes.data(), length, static_cast<off_t>(at(i))), static_cast<ssize_t>(length));
        return bytes;
    }

private:
    // Owned and closed by the destructor, so a Slices must not be copied. Sources and targets that
    // carry fd() are usable only while it lives.
    int m_fd = -1;
    std::size_t m_slice;
};

using test::PrintTo;

struct CoderCase {
    const char* label;
    std::size_t sources;
    std::size_t targets;
    std::size_t slice;
    std::size_t lastLength; // of the last source; the rest of its slice is zeros
    std::size_t budget;     // small budgets force short stretches and groups of targets
    unsigned workers;
};

class SliceCoder : public ::testing::TestWithParam<CoderCase> {};

// Every target word is the sum of coefficient times source word, computed here one word at a time.
TEST_P(SliceCoder, EveryWorkerAndBudgetGivesTheWordByWordSums)
{
    const CoderCase c = GetParam();
    Slices file(c.sources + c.targets, c.slice);
    std::vector<std::vector<std::uint8_t>> data;
    std::vector<SliceSource> sources;
    for (std::size_t s = 0; s < c.sources; ++s) {
        const std::size_t length = s + 1 == c.sources ? c.lastLength : c.slice;
        data.push_back(RandomBytes(length, static_cast<unsigned>(s + 10)));
        // The copy kept for the expected sums is padded with zeros to a whole slice, but the file
        // and the SliceSource get the real length. The coder has to come to the same sums by
        // treating the missing rest as zeros.
        data.back().resize(c.slice, 0);
        file.write(s, std::vector<std::uint8_t>(data.back().begin(), data.back().begin() + length));
        sources.push_back({file.fd(), file.at(s), length});
    }
    std::vector<SliceTarget> targets;
    // One row per target, one entry per source: the factor of source s for target t is at t *
    // sources + s, which is how the check below reads it.
    std::vector<Gf16> coefficients;
    std::mt19937 random(3);
    for (std::size_t t = 0; t < c.targets; ++t) {
        targets.push_back({file.fd(), file.at(c.sources + t), c.slice});
        for (std::size_t s = 0; s < c.sources; ++s)
            coefficients.push_back(static_cast<Gf16>(random()));
    }
    const CodingOutcome outcome =
        CodeSlices(sources, targets, coefficients, c.slice, c.workers, c.budget, TableRegionMultiplier());
    ASSERT_EQ(outcome.status, CodingOutcome::Status::Done);
    for (std::size_t t = 0; t < c.targets; ++t) {
        const std::vector<std::uint8_t> got = file.read(c.sources + t, c.slice);
        for (std::size_t w = 0; w < c.slice / 2; ++w) {
            // Addition in this field is XOR, so the sum starts at 0 and the order of the sources
            // does not matter.
            Gf16 sum = 0;
            for (std::size_t s = 0; s < c.sources; ++s)
                sum ^= SlowMultiply(coefficients[t * c.sources + s],
                                    static_cast<Gf16>(data[s][2 * w] | data[s][2 * w + 1] << 8));
            ASSERT_EQ(got[2 * w] | got[2 * w + 1] << 8, sum) << "target " << t << " word " << w;
        }
    }
}

// The budgets are set against the sizes: 16384 is less than one slice of 20004 bytes, so a slice
// has to be done in stretches, and 40 targets of 8192 bytes are ten times 32768, so they have to
// be done in groups. In the second shape the last source holds 6 bytes of a 12000-byte slice.
INSTANTIATE_TEST_SUITE_P(
    Shapes, SliceCoder,
    ::testing::Values(CoderCase{"one_source_one_target", 1, 1, 4, 4, 1 << 20, 1},
                      CoderCase{"short_last_source", 5, 3, 12000, 6, 1 << 20, 4},
                      CoderCase{"stretches_shorter_than_a_slice", 4, 2, 20004, 20004, 16384, 3},
                      CoderCase{"targets_in_groups", 3, 40, 8192, 100, 32768, 2}),
    test::CaseLabel());

TEST(SliceCoder, ASourceShorterThanPromisedIsReportedNotZeroFilled)
{
    // Two slices of 4096 end the file at byte 8192, exactly where the source claims to begin.
    // Reading there is no error to the system, it just yields 0 bytes, so the coder must compare
    // what it got with the promised length.
    Slices file(2, 4096);
    const std::vector<SliceSource> sources{{file.fd(), 8192, 4096}}; // past the file's end
    const std::vector<SliceTarget> targets{{file.fd(), 0, 4096}};
    const std::vector<Gf16> coefficients{1};
    EXPECT_EQ(CodeSlices(sources, targets, coefficients, 4096, 1).status, CodingOutcome::Status::ShortSource);
}

} // namespace
} // namespace pelk::recovery
