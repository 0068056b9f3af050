// The field, the coder and the solver against oracles no shortcut shares: products against shift-and-add,
// every processor's region routine against the portable table routine, and coded slices word by word.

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
    // The product of two 16-bit polynomials reaches bit 30 at most, so 32 bits hold it before
    // reduction.
    std::uint32_t product = 0;
    for (int bit = 0; bit < 16; ++bit) {
        if (b & (1u << bit))
            product ^= std::uint32_t{a} << bit;
    }
    // Works from the top down because clearing one bit can set lower ones, which later steps then
    // clear. For 0x8000 times 2 the product is 0x10000, and adding 0x1100B leaves 0x100B.
    for (int bit = 31; bit >= 16; --bit) {
        if (product & (1u << bit))
            product ^= 0x1100Bu << (bit - 16);
    }
    return static_cast<Gf16>(product);
}

std::vector<std::uint8_t> RandomBytes(std::size_t size, unsigned seed)
{
    // The generator's sequence is fixed by the C++ standard, so a seed gives the same bytes on
    // every run and a failure can be repeated.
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
        // Zero has no inverse.
        if (a != 0) {
            ASSERT_EQ(GfMultiply(a, GfInverse(a)), 1) << a;
        }
    }
    Gf16 power = 1;
    // The powers of 2 repeat after 65535 steps, so going to 70000 also checks exponents past the
    // wrap: 65535 gives 1 again and 65536 gives 2.
    for (std::uint32_t e = 0; e < 70000; ++e) {
        ASSERT_EQ(GfPower(2, e), power) << e;
        power = SlowMultiply(power, 2);
    }
}

// Word i of `bytes` bytes at `at`, little-endian.
Gf16 WordAt(const std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t i)
{
    // `at` counts bytes and `i` counts words, so a region may start at an odd byte. The shift
    // binds tighter than the or and moves only the second byte.
    return static_cast<Gf16>(bytes[at + 2 * i] | bytes[at + 2 * i + 1] << 8);
}

TEST(Galois16, TheTableRoutineAddsShiftAndAddProducts)
{
    const std::vector<std::uint8_t> source = RandomBytes(4098, 1);
    // Zero must leave the destination unchanged and 1 is a plain xor; 0x8000 forces reduction for
    // nearly every source word.
    for (const Gf16 factor : {Gf16{0}, Gf16{1}, Gf16{2}, Gf16{0x8000}, Gf16{0xBEEF}}) {
        const std::vector<std::uint8_t> before = RandomBytes(4100, 2);
        std::vector<std::uint8_t> after = before;
        // The region covers bytes 1 to 4096 of the 4100, so byte 0 and bytes 4097 to 4099 are the
        // neighbours checked below.
        TableRegionMultiplier().multiplyAdd(source.data() + 1, after.data() + 1, factor, 4096);
        EXPECT_EQ(after[0], before[0]);
        EXPECT_EQ(std::vector(after.begin() + 4097, after.end()), std::vector(before.begin() + 4097, before.end()));
        // The routine adds to what the destination held, so each expected word starts from
        // `before`.
        for (std::size_t i = 0; i < 2048; ++i)
            ASSERT_EQ(WordAt(after, 1, i), WordAt(before, 1, i) ^ SlowMultiply(factor, WordAt(source, 1, i)))
                << "factor " << factor << " word " << i;
    }
}

// Every routine this processor runs, against the table routine: the kernels' whole blocks, their remainders
// and every alignment of source and destination; nothing outside the region may change.
struct RegionCase {
    const char* label;
    std::vector<std::size_t> lengths;
    // Bytes from the start of the buffer to the region. A source shift may go up to 63, which the
    // 64 spare bytes of the source allow for.
    std::vector<std::size_t> sourceShifts;
    std::vector<std::size_t> destShifts;
};

std::vector<std::size_t> EvenLengthsTo(std::size_t last)
{
    std::vector<std::size_t> lengths;
    // Steps by two because a region is made of 16-bit words; length 0 is included, where nothing
    // may change.
    for (std::size_t length = 0; length <= last; length += 2)
        lengths.push_back(length);
    return lengths;
}

class RegionRoutines : public ::testing::TestWithParam<RegionCase> {};

TEST_P(RegionRoutines, AgreeWithTheTableRoutine)
{
    const RegionCase c = GetParam();
    // Spare bytes behind the region. Whole buffers are compared, so a write that runs past the
    // region, or one before its start, shows up as a difference.
    constexpr std::size_t kGuard = 80;
    const std::vector<Gf16> factors{0, 1, 2, 0x8000, 0xBEEF, 0x1234, 0xFFFF};
    for (const RegionMultiplier* routine : RegionMultipliers()) {
        SCOPED_TRACE(routine->name());
        for (const std::size_t length : c.lengths) {
            const std::vector<std::uint8_t> source = RandomBytes(length + 64 + kGuard, static_cast<unsigned>(length));
            for (const std::size_t from : c.sourceShifts) {
                for (const std::size_t to : c.destShifts) {
                    for (const Gf16 factor : factors) {
                        std::vector<std::uint8_t> expected = RandomBytes(length + to + kGuard, 3);
                        // Both buffers must start out equal, since the routines add to the old
                        // contents.
                        std::vector<std::uint8_t> got = expected;
                        TableRegionMultiplier().multiplyAdd(source.data() + from, expected.data() + to, factor, length);
                        routine->multiplyAdd(source.data() + from, got.data() + to, factor, length);
                        ASSERT_EQ(got, expected) << "length " << length << " source at +" << from << " dest at +" << to
                                                 << " factor " << factor;
                    }
                }
            }
        }
    }
}

// Lengths such as 126, 4098 and 262142 lie one word off a power of two, so a routine working in
// large blocks is left with a remainder. The first row alone makes 321 lengths, 4 placements and 7
// factors, 8988 comparisons for each routine.
INSTANTIATE_TEST_SUITE_P(Shapes, RegionRoutines,
                         ::testing::Values(RegionCase{"every_short_length", EvenLengthsTo(640), {0, 2}, {0, 6}},
                                           RegionCase{"every_alignment",
                                                      {126, 128, 4096, 4098},
                                                      {0, 1, 2, 3, 17, 31, 63},
                                                      {0, 1, 2, 33, 62}},
                                           RegionCase{"long_regions", {65536, 65538, 262142}, {0, 1}, {0, 3}}),
                         test::CaseLabel());

// Several sources added in one pass, more of them than a kernel's group, with zero factors among them.
TEST(RegionRoutines, SumsOfSeveralSourcesAgreeWithOneAtATime)
{
    // 4286 bytes are 66 blocks of 64 and 62 bytes over, so the tail is exercised as well as the
    // blocks.
    constexpr std::size_t kLength = 4096 + 190;
    std::vector<std::vector<std::uint8_t>> data;
    std::vector<const std::uint8_t*> sources;
    std::vector<Gf16> factors;
    for (unsigned k = 0; k < 9; ++k) {
        // One byte longer than the region, to leave room for the shift of 1 below.
        data.push_back(RandomBytes(kLength + 1, 20 + k));
        // The factors at k = 2 and k = 6 are zero. The others are nonzero: an odd number times at
        // most 9 never becomes 0 in 16 bits, as with k = 1, where 0x13C6E is cut to 0x3C6E.
        factors.push_back(k % 4 == 2 ? Gf16{0} : static_cast<Gf16>(0x9E37 * (k + 1)));
    }
    for (const RegionMultiplier* routine : RegionMultipliers()) {
        SCOPED_TRACE(routine->name());
        // Starts with no sources at all, where the destination must stay as it was.
        for (std::size_t count = 0; count <= data.size(); ++count) {
            for (const std::size_t shift : {0u, 1u}) {
                sources.clear();
                for (std::size_t k = 0; k < count; ++k)
                    sources.push_back(data[k].data() + shift);
                std::vector<std::uint8_t> expected = RandomBytes(kLength + 8, 4);
                std::vector<std::uint8_t> got = expected;
                for (std::size_t k = 0; k < count; ++k)
                    TableRegionMultiplier().multiplyAdd(sources[k], expected.data() + 2, factors[k], kLength);
                // The factors are cut to the same count as the sources, so entry k of one belongs
                // to entry k of the other. The region starts at byte 2 and leaves 6 bytes behind
                // it, which the comparison covers too.
                routine->multiplyAddSum(sources, std::span(factors).first(count), got.data() + 2, kLength);
                ASSERT_EQ(got, expected) << count << " sources, shifted " << shift;
            }
        }
    }
}

TEST(InputSliceConstants, AreTwoToThePowersCoprimeTo65535)
{
    // 32768 is the count of numbers below 65535 that are coprime to it, so this asks for all the
    // constants there are.
    const std::vector<Gf16> constants = InputSliceConstants(32768);
    ASSERT_EQ(constants.size(), 32768u);
    // 65535 is 3 * 5 * 17 * 257, so multiples of these are skipped: 3, 5, 6, 9, 10, 12, 15, 17 and
    // 18 are absent.
    const std::vector<std::uint32_t> firstExponents{1, 2, 4, 7, 8, 11, 13, 14, 16, 19};
    for (std::size_t i = 0; i < firstExponents.size(); ++i)
        EXPECT_EQ(constants[i], GfPower(2, firstExponents[i])) << i;
    // One flag for each 16-bit value, so a constant can serve as the index directly.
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
        // Sets the full size at once, so slices not yet written read as zeros instead of ending
        // early.
        EXPECT_EQ(ftruncate(m_fd, static_cast<off_t>(count * slice)), 0);
    }
    // Sources and targets carry only the descriptor's number, so the object must outlive any
    // coding that uses them.
    ~Slices() { close(m_fd); }
    int fd() const { return m_fd; }
    std::uint64_t at(std::size_t i) const { return i * m_slice; }
    // May write less than a slice; the rest keeps its contents.
    void write(std::size_t i, const std::vector<std::uint8_t>& bytes)
    {
        ASSERT_EQ(pwrite(m_fd, bytes.data(), bytes.size(), static_cast<off_t>(at(i))),
                  static_cast<ssize_t>(bytes.size()));
    }
    std::vector<std::uint8_t> read(std::size_t i, std::size_t length) const
    {
        std::vector<std::uint8_t> bytes(length);
        // EXPECT_EQ because ASSERT_EQ cannot be used in a function that returns a value.
        EXPECT_EQ(pread(m_fd, bytes.data(), length, static_cast<off_t>(at(i))), static_cast<ssize_t>(length));
        return bytes;
    }

private:
    int m_fd = -1;
    std::size_t m_slice;
};

using test::PrintTo;

struct CoderCase {
    const char* label;
    std::size_t sources;
    std::size_t targets;
    // In bytes, and even, since the results are compared as 16-bit words.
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
        // The copy in memory is padded for the sums, while the file receives only the first
        // `length` bytes. In "short_last_source" the fifth source has 6 bytes in the file and
        // 11994 zeros behind them here.
        data.back().resize(c.slice, 0);
        file.write(s, std::vector<std::uint8_t>(data.back().begin(), data.back().begin() + length));
        sources.push_back({file.fd(), file.at(s), length});
    }
    std::vector<SliceTarget> targets;
    std::vector<Gf16> coefficients;
    std::mt19937 random(3);
    for (std::size_t t = 0; t < c.targets; ++t) {
        targets.push_back({file.fd(), file.at(c.sources + t), c.slice});
        // One row of coefficients per target, in the order of the sources: with 5 sources, target
        // 2 and source 3 meet at index 13. The sums below rely on the same order.
        for (std::size_t s = 0; s < c.sources; ++s)
            coefficients.push_back(static_cast<Gf16>(random()));
    }
    // Computed from the data in memory before any coding, and used for both routines.
    std::vector<std::vector<Gf16>> sums(c.targets, std::vector<Gf16>(c.slice / 2));
    for (std::size_t t = 0; t < c.targets; ++t) {
        for (std::size_t w = 0; w < c.slice / 2; ++w) {
            for (std::size_t s = 0; s < c.sources; ++s)
                sums[t][w] ^= SlowMultiply(coefficients[t * c.sources + s], WordAt(data[s], 0, w));
        }
    }
    for (const RegionMultiplier* routine : {&TableRegionMultiplier(), &FastestRegionMultiplier()}) {
        SCOPED_TRACE(routine->name());
        const CodingOutcome outcome =
            CodeSlices(sources, targets, coefficients, c.slice, c.workers, c.budget, *routine);
        ASSERT_EQ(outcome.status, CodingOutcome::Status::Done);
        for (std::size_t t = 0; t < c.targets; ++t) {
            const std::vector<std::uint8_t> got = file.read(c.sources + t, c.slice);
            for (std::size_t w = 0; w < c.slice / 2; ++w)
                ASSERT_EQ(WordAt(got, 0, w), sums[t][w]) << "target " << t << " word " << w;
        }
    }
}

// In "stretches_shorter_than_a_slice" one slice of 20004 bytes already exceeds the budget of
// 16384. In "targets_in_groups" the 40 targets take 327680 bytes, ten times the budget. The first
// two rows fit well within theirs.
INSTANTIATE_TEST_SUITE_P(Shapes, SliceCoder,
                         ::testing::Values(CoderCase{"one_source_one_target", 1, 1, 4, 4, 1 << 20, 1},
                                           CoderCase{"short_last_source", 5, 3, 12000, 6, 1 << 20, 4},
                                           CoderCase{"stretches_shorter_than_a_slice", 4, 2, 20004, 20004, 16384, 3},
                                           CoderCase{"targets_in_groups", 3, 40, 8192, 100, 32768, 2}),
                         test::CaseLabel());

TEST(SliceCoder, ASourceShorterThanPromisedIsReportedNotZeroFilled)
{
    Slices file(2, 4096);
    // The file has 8192 bytes, so a read at this offset finds nothing, although the source
    // promises 4096.
    const std::vector<SliceSource> sources{{file.fd(), 8192, 4096}}; // past the file's end
    const std::vector<SliceTarget> targets{{file.fd(), 0, 4096}};
    const std::vector<Gf16> coefficients{1};
    EXPECT_EQ(CodeSlices(sources, targets, coefficients, 4096, 1).status, CodingOutcome::Status::ShortSource);
}

} // namespace
} // namespace pelk::recovery
