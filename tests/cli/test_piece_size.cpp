/*
 * Checks the arithmetic behind the two ways of dividing a file: by piece size and by piece count.
 * The first tests read a typed size or count, each giving either a number or the reason for its
 * refusal. The next ones derive the piece size for a wanted count and test the result against the
 * shape a division must have. The last asks for the nearest counts that do work when the wanted
 * one does not.
 */
#include <gtest/gtest.h>

#include "cli/piece_size.h"

namespace pelk::cli {
namespace {

// The expected value holds either a size or a refusal, so one table covers both and a wrong reason
// fails just as a wrong number does.
struct SizeCase {
    const char* name;
    const char* text;
    PieceSizeOrRefusal expected;
};

class PieceSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(PieceSizeTest, Reads)
{
    EXPECT_EQ(ParsePieceSize(GetParam().text), GetParam().expected) << GetParam().text;
}

// The largest piece, 2^32 - 1 bytes, which is also the largest value a std::uint32_t holds.
constexpr std::uint32_t kMax = 4294967295u;

INSTANTIATE_TEST_SUITE_P(
    Sizes, PieceSizeTest,
    ::testing::Values(
        SizeCase{"Bytes", "1440000", 1440000u}, SizeCase{"One", "1", 1u}, SizeCase{"Largest", "4294967295", kMax},
        SizeCase{"LeadingZeros", "000000000000000000012", 12u},
        SizeCase{"K", "100K", 102400u}, SizeCase{"LowerK", "1440k", 1474560u}, SizeCase{"KiB", "10KiB", 10240u},
        SizeCase{"KB", "100KB", 100000u}, SizeCase{"LowerKb", "100kb", 100000u}, SizeCase{"M", "100M", 104857600u},
        SizeCase{"MiB", "10MiB", 10485760u}, SizeCase{"MB", "10MB", 10000000u}, SizeCase{"G", "1G", 1073741824u},
        SizeCase{"GiB", "3GiB", 3221225472u}, SizeCase{"GB", "4GB", 4000000000u},
        SizeCase{"GLargestWhole", "3.99999999906867742538452148437500G", kMax},
        SizeCase{"TB", "0.004TB", 4000000000u}, SizeCase{"TiBFraction", "0.0009765625T", 1073741824u},
        SizeCase{"Decimal", "1.5M", 1572864u}, SizeCase{"DecimalTrailingZeros", "1.50000M", 1572864u},
        SizeCase{"DecimalWithoutInteger", ".5K", 512u}, SizeCase{"DecimalPointOnly", "5.", 5u},
        SizeCase{"ListFloppy144", "1.44M", 1440000u}, SizeCase{"ListFloppy125", "1.25M", 1250000u},
        SizeCase{"ListFloppy720", "720K", 720000u}, SizeCase{"NotListInLowerCase", "720k", 737280u},
        SizeCase{"Fat32", "fat32", kMax}, SizeCase{"Fat32UpperCase", "FAT32", kMax},
        SizeCase{"Block", "3b", 1536u}, SizeCase{"HalfBlock", "0.5b", 256u},
        SizeCase{"LargestBlocks", "8388607b", 4294966784u},
        SizeCase{"BlocksBeyond", "8388608b", SizeRefusal::TooLarge},
        SizeCase{"Petabyte", "1P", SizeRefusal::TooLarge}, SizeCase{"Exbibyte", "2EiB", SizeRefusal::TooLarge},
        SizeCase{"QuettabyteOfNothing", "0Q", SizeRefusal::Zero},
        // Refusals.
        SizeCase{"Empty", "", SizeRefusal::NotANumber}, SizeCase{"Negative", "-5", SizeRefusal::NotANumber},
        SizeCase{"Blank", " 5", SizeRefusal::NotANumber}, SizeCase{"Comma", "1,440,000", SizeRefusal::NotANumber},
        SizeCase{"TwoPoints", "1.2.3", SizeRefusal::NotANumber}, SizeCase{"UnitOnly", "K", SizeRefusal::NotANumber},
        SizeCase{"UnknownUnit", "5X", SizeRefusal::UnknownUnit}, SizeCase{"Exponent", "1e5", SizeRefusal::UnknownUnit},
        SizeCase{"KiBAnyCase", "5kib", 5120u}, SizeCase{"UnitTooLong", "5KiBs", SizeRefusal::UnknownUnit},
        SizeCase{"Fat16", "fat16", SizeRefusal::NotANumber}, SizeCase{"ByteUnit", "100B", SizeRefusal::UnknownUnit},
        SizeCase{"Zero", "0", SizeRefusal::Zero}, SizeCase{"ZeroWithUnit", "0.0M", SizeRefusal::Zero},
        SizeCase{"PartOfAByte", "1.3K", SizeRefusal::NotWholeBytes},
        SizeCase{"ListTextInLowerCase", "1.44m", SizeRefusal::ListSizeInOtherCase},
        SizeCase{"FractionOfByteCount", "1.5", SizeRefusal::NotWholeBytes},
        SizeCase{"TooPrecise", "1.000000000000000000000000000000000000001T", SizeRefusal::TooPrecise},
        SizeCase{"LongFractionOfK", "1.0000000000000000000000001K", SizeRefusal::NotWholeBytes},
        SizeCase{"OneBeyond", "4294967296", SizeRefusal::TooLarge}, SizeCase{"FourGiB", "4G", SizeRefusal::TooLarge},
        SizeCase{"Huge", "99999999999999999999999999", SizeRefusal::TooLarge},
        SizeCase{"HugeTB", "5TB", SizeRefusal::TooLarge}),
    [](const auto& row) { return std::string(row.param.name); });

// Counts are plain digits without unit, sign, blank or fraction; leading zeros are allowed. The
// limit is 2147483647, and a number too long for 64 bits is reported as too many, not as
// malformed.
TEST(PieceCountTest, ReadsPlainCounts)
{
    EXPECT_EQ(ParsePieceCount("3"), PieceCountOrRefusal(std::uint64_t{3}));
    EXPECT_EQ(ParsePieceCount("007"), PieceCountOrRefusal(std::uint64_t{7}));
    EXPECT_EQ(ParsePieceCount("2147483647"), PieceCountOrRefusal(std::uint64_t{2147483647}));
    EXPECT_EQ(ParsePieceCount("2147483648"), PieceCountOrRefusal(CountRefusal::TooMany));
    EXPECT_EQ(ParsePieceCount("99999999999999999999"), PieceCountOrRefusal(CountRefusal::TooMany));
    EXPECT_EQ(ParsePieceCount("0"), PieceCountOrRefusal(CountRefusal::Zero));
    for (const char* bad : {"", "-1", "3K", "1.5", " 3"})
        EXPECT_EQ(ParsePieceCount(bad), PieceCountOrRefusal(CountRefusal::NotANumber)) << bad;
}

struct CountCase {
    const char* name;
    std::uint64_t sourceSize;
    std::uint64_t pieceCount;
    PieceSizeForCountOrRefusal expected;
};

class PieceSizeForCountTest : public ::testing::TestWithParam<CountCase> {};

// Rounds the division up, so that a remainder gets a piece of its own: 10 bytes in pieces of 4
// give (10 + 3) / 4 = 3. The piece size must not be 0.
std::uint64_t PiecesOf(std::uint64_t sourceSize, std::uint64_t pieceSize)
{
    return (sourceSize + pieceSize - 1) / pieceSize;
}

TEST_P(PieceSizeForCountTest, GivesExactlyThatManyPieces)
{
    const CountCase& c = GetParam();
    const PieceSizeForCountOrRefusal size = PieceSizeForCount(c.sourceSize, c.pieceCount);
    // Stops on a mismatch, so the checks below never run on an unexpected size. For an expected
    // refusal this comparison is the whole test.
    ASSERT_EQ(size, c.expected);
    if (const auto* bytes = std::get_if<std::uint32_t>(&size)) {
        // The division's shape: count pieces, the last one non-empty and no larger than the others.
        EXPECT_EQ(PiecesOf(c.sourceSize, *bytes), c.pieceCount);
        // With 10 bytes in 3 pieces of 4 this is 10 - 2 * 4 = 2. The order matters in unsigned
        // arithmetic: the piece count has been checked above, but a wrong size could still wrap
        // round to a huge value, which the upper bound catches.
        const std::uint64_t last = c.sourceSize - (c.pieceCount - 1) * *bytes;
        EXPECT_GE(last, 1u);
        EXPECT_LE(last, *bytes);
        // No smaller size gives as many pieces: the pieces are as even as they can be.
        if (*bytes > 1) {
            EXPECT_GT(PiecesOf(c.sourceSize, *bytes - 1), c.pieceCount);
        }
    }
}

// Some counts cannot be reached with equal pieces and a shorter last one. 9 bytes give 5 pieces at
// size 2 and 3 at size 3, so never 4; 10 bytes give 10 pieces at size 1 and 5 at size 2, so never
// 6. The two largest sources lie on either side of the limit: 8589934590 halves to exactly
// 4294967295, and one byte more needs 4294967296.
INSTANTIATE_TEST_SUITE_P(
    Counts, PieceSizeForCountTest,
    ::testing::Values(CountCase{"Even", 9, 3, 3u}, CountCase{"LastShorter", 10, 3, 4u}, CountCase{"One", 10, 1, 10u},
                      CountCase{"EveryByte", 10, 10, 1u}, CountCase{"Floppies", 3000000, 3, 1000000u},
                      CountCase{"LastOneByte", 7, 4, 2u}, CountCase{"SixGiBInTwo", 6442450944, 2, 3221225472u},
                      CountCase{"LargestPieces", 8589934590, 2, 4294967295u},
                      CountCase{"NineInFour", 9, 4, CountRefusal::NoSuchShape},
                      CountCase{"TenInSix", 10, 6, CountRefusal::NoSuchShape},
                      CountCase{"MorePiecesThanBytes", 9, 10, CountRefusal::MorePiecesThanBytes},
                      CountCase{"EmptySource", 0, 1, CountRefusal::EmptySource},
                      CountCase{"NoPieces", 9, 0, CountRefusal::Zero},
                      CountCase{"PiecesBeyondFat32", 8589934591, 2, CountRefusal::PieceTooLarge}),
    [](const auto& row) { return std::string(row.param.name); });

// Uses the two unreachable counts from the table above. For 9 bytes the neighbours of 4 are 3
// pieces of 3 and 5 pieces of 2. For 10 bytes the step from size 2 to size 1 jumps from 5 pieces
// to 10, so the nearest count need not be one away.
TEST(NearbyPieceCountsTest, NamesTheCountsOnEitherSide)
{
    const NearbyCounts nine = NearbyPieceCounts(9, 4);
    EXPECT_EQ(nine.fewer, 3u);
    EXPECT_EQ(nine.fewerSize, 3u);
    EXPECT_EQ(nine.more, 5u);
    EXPECT_EQ(nine.moreSize, 2u);
    const NearbyCounts ten = NearbyPieceCounts(10, 6);
    EXPECT_EQ(ten.fewer, 5u);
    EXPECT_EQ(ten.more, 10u);
}

} // namespace
} // namespace pelk::cli
