// MD5 of many streams side by side, in every lane routine this processor runs, against the library's MD5 of
// each stream alone: lengths around the block and its padding, stream counts around the lanes' width, and
// the bytes given in pieces that straddle blocks; and slices read in step from a file, as the recovery files
// record them.

#include <random>
#include <vector>

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include "recovery/md5.h"
#include "recovery/md5_lanes.h"
#include "recovery/slice_checksums.h"
#include "support/labelled_cases.h"

namespace pelk::recovery {
namespace {

using test::PrintTo;

struct LanesCase {
    const char* label;
    std::vector<std::size_t> lengths;
    std::vector<std::size_t> streamCounts;
    std::size_t piece; // bytes given per call to add; 0: all at once
};

class Md5LanesAgree : public ::testing::TestWithParam<LanesCase> {};

TEST_P(Md5LanesAgree, WithTheLibraryOnEveryStream)
{
    const LanesCase c = GetParam();
    std::mt19937 random(5);
    for (const Md5LaneRoutine& routine : Md5LaneRoutines()) {
        SCOPED_TRACE(routine.name);
        for (const std::size_t length : c.lengths) {
            for (const std::size_t streams : c.streamCounts) {
                std::vector<std::vector<std::uint8_t>> data(streams, std::vector<std::uint8_t>(length + 1));
                for (auto& stream : data) {
                    for (auto& byte : stream)
                        byte = static_cast<std::uint8_t>(random());
                }
                Md5Lanes lanes(streams, routine);
                const std::size_t piece = c.piece == 0 ? length : c.piece;
                std::vector<const std::uint8_t*> at(streams);
                for (std::size_t done = 0; done < length; done += piece) {
                    const std::size_t now = std::min(piece, length - done);
                    for (std::size_t i = 0; i < streams; ++i)
                        at[i] = data[i].data() + 1 + done; // one byte in: no stream starts aligned
                    lanes.add(at, now);
                }
                const std::vector<Md5Digest> digests = lanes.finish();
                ASSERT_EQ(digests.size(), streams);
                for (std::size_t i = 0; i < streams; ++i)
                    ASSERT_EQ(digests[i], Md5Of(data[i].data() + 1, length))
                        << "length " << length << ", stream " << i << " of " << streams;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, Md5LanesAgree,
    ::testing::Values(LanesCase{"around_the_padding", {0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 128}, {1, 16}, 0},
                      LanesCase{"around_the_lane_widths", {1000}, {1, 2, 7, 8, 9, 15, 16, 17, 33}, 0},
                      LanesCase{"pieces_that_straddle_blocks", {16384 + 3, 200}, {3, 16}, 100},
                      LanesCase{"pieces_of_single_bytes", {130}, {5}, 1},
                      LanesCase{"long_streams", {(1u << 20) + 64}, {16}, 65536}),
    test::CaseLabel());

// Slices read in step from one file: whole ones, a short last one padded with zeros, and one the file ends
// before, which alone is reported unread while the rest of its group is right.
TEST(SliceChecksums, AGroupReadInStepGivesEachSliceItsOwnChecksum)
{
    constexpr std::size_t kSlice = 40000; // longer than a read, not a multiple of it
    constexpr std::size_t kFile = 18 * kSlice + 1234;
    std::vector<std::uint8_t> bytes(kFile);
    std::mt19937 random(9);
    for (auto& byte : bytes)
        byte = static_cast<std::uint8_t>(random());
    const int fd = memfd_create("slices", MFD_CLOEXEC);
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    std::vector<SliceRange> slices;
    for (std::size_t at = 0; at < kFile; at += kSlice)
        slices.push_back({fd, at, std::min(kSlice, kFile - at)});
    slices.insert(slices.begin() + 5, SliceRange{fd, kFile - 10, 100}); // promises 90 bytes the file lacks
    for (const unsigned workers : {1u, 3u}) {
        const std::vector<SliceOutcome> found = ChecksumSlices(slices, kSlice, workers);
        ASSERT_EQ(found.size(), slices.size());
        for (std::size_t i = 0; i < slices.size(); ++i) {
            if (i == 5) {
                EXPECT_FALSE(found[i].read);
                EXPECT_EQ(found[i].error, 0) << "the file ended: no error of the system";
                continue;
            }
            std::vector<std::uint8_t> padded(bytes.begin() + static_cast<std::ptrdiff_t>(slices[i].offset),
                                             bytes.begin() +
                                                 static_cast<std::ptrdiff_t>(slices[i].offset + slices[i].length));
            padded.resize(kSlice, 0);
            ASSERT_TRUE(found[i].read) << i;
            EXPECT_EQ(found[i].checksum.md5, Md5Of(padded.data(), padded.size())) << i;
            EXPECT_EQ(found[i].checksum.crc, Crc32(0, padded.data(), padded.size())) << i;
        }
    }
    close(fd);
}

} // namespace
} // namespace pelk::recovery
