// SHA-256 in each of its implementations, forced one by one (libcrypto, the SHA instructions on one message,
// two messages together): the published test vectors however the message is cut into updates, every length
// around the block and its padding against libcrypto, two messages of the same bytes that begin and end
// at different places in a block, the digests sha256sum gives for real files, and the hexadecimal form.

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/digest/sha256.h"
#include "support/run_command.h"
#include "support/sha256_of.h"
#include "support/temp_dir.h"

namespace pelk {
namespace {

using Implementation = Sha256::Implementation;

struct Vector {
    const char* name;
    std::string message;
    const char* hex;
};

const std::vector<Vector>& KnownVectors()
{
    static const std::vector<Vector> vectors = {
        {"Empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"Abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"TwoBlocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"TwoBlocksOf112", "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {"MillionA", std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    return vectors;
}

// How a test computes its digests.
enum class Way {
    Library,   // libcrypto
    OneStream, // the SHA instructions, update()
    TwoStreams // the SHA instructions, two messages through UpdateBoth()
};

std::string WayName(Way way)
{
    switch (way) {
    case Way::Library:
        return "Library";
    case Way::OneStream:
        return "OneStream";
    case Way::TwoStreams:
        return "TwoStreams";
    }
    return {};
}

void PrintTo(Way way, std::ostream* out)
{
    *out << WayName(way);
}

// The SHA instructions' ways need a processor that has them.
void SkipWithoutShaInstructions(Way way)
{
    if (way != Way::Library && !HasShaInstructions())
        GTEST_SKIP() << "this processor lacks the SHA instructions";
}

// The digest of `message` fed in updates of `step` bytes the given way (two streams: both messages take
// every byte, and must agree).
Sha256Digest DigestOf(Way way, std::string_view message, std::size_t step)
{
    Sha256 first(way == Way::Library ? Implementation::Library : Implementation::ShaInstructions);
    Sha256 second(Implementation::ShaInstructions);
    for (std::size_t at = 0; at < message.size() || at == 0; at += step) {
        const std::string_view part = message.substr(std::min(at, message.size()), step);
        if (way == Way::TwoStreams)
            Sha256::UpdateBoth(first, second, part.data(), part.size());
        else
            first.update(part);
    }
    const Sha256Digest digest = first.finish();
    if (way == Way::TwoStreams) {
        EXPECT_EQ(ToHex(second.finish()), ToHex(digest)) << "the second of two streams";
    }
    return digest;
}

Sha256Digest LibraryDigest(std::string_view message)
{
    Sha256 sha(Implementation::Library);
    sha.update(message);
    return sha.finish();
}

TEST(Sha256Test, ForcedImplementationIsTheOneUsed)
{
    EXPECT_EQ(Sha256(Implementation::Library).implementation(), Implementation::Library);
    EXPECT_EQ(Sha256(Implementation::ShaInstructions).implementation(),
              HasShaInstructions() ? Implementation::ShaInstructions : Implementation::Library);
    EXPECT_EQ(Sha256().implementation(), Sha256::Fastest());
}

// Update sizes around the 64-byte block, so that the buffering of partial blocks is exercised.
class Sha256VectorTest : public ::testing::TestWithParam<std::tuple<Way, std::size_t>> {};

TEST_P(Sha256VectorTest, KnownDigestsHoweverTheMessageIsCut)
{
    const auto [way, step] = GetParam();
    SkipWithoutShaInstructions(way);
    for (const Vector& vector : KnownVectors())
        EXPECT_EQ(ToHex(DigestOf(way, vector.message, step)), vector.hex) << vector.name;
}

INSTANTIATE_TEST_SUITE_P(UpdateSizes, Sha256VectorTest,
                         ::testing::Combine(::testing::Values(Way::Library, Way::OneStream, Way::TwoStreams),
                                            ::testing::Values(1, 55, 63, 64, 65, 4096, 1 << 20)),
                         [](const auto& param) {
                             return WayName(std::get<0>(param.param)) + "Step" + std::to_string(std::get<1>(param.param));
                         });

TEST(Sha256Test, DigestOfBytesInOneCall)
{
    for (const Vector& vector : KnownVectors())
        EXPECT_EQ(ToHex(test::Sha256Of(vector.message)), vector.hex) << vector.name;
}

// Lengths around the block (64) and the padding's boundary (55/56 in each block), in odd-sized updates.
class Sha256LengthTest : public ::testing::TestWithParam<Way> {};

TEST_P(Sha256LengthTest, EveryLengthAndCutAgreesWithTheLibrary)
{
    const Way way = GetParam();
    SkipWithoutShaInstructions(way);
    const std::size_t lengths[] = {0, 1, 55, 56, 63, 64, 65, 119, 120, 128, 1000, (std::size_t{1} << 20) + 3};
    const std::size_t steps[] = {1, 7, 55, 63, 64, 65, 127, 4097, std::size_t{1} << 21};
    for (const std::size_t length : lengths) {
        const std::string message = test::PatternBytes(length, static_cast<unsigned>(length) + 7);
        const std::string expected = ToHex(LibraryDigest(message));
        for (const std::size_t step : steps) {
            if (step == 1 && length > 1000)
                continue; // a million calls add nothing that a thousand do not show
            EXPECT_EQ(ToHex(DigestOf(way, message, step)), expected) << length << " bytes in steps of " << step;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Implementations, Sha256LengthTest, ::testing::Values(Way::OneStream, Way::TwoStreams),
                         [](const auto& param) { return WayName(param.param); });

// A file's whole message and one piece's, where the piece begins and ends at any place in the file's
// blocks: the file's bytes before and after the piece go to the file's message alone.
TEST(Sha256TwoStreamsTest, MessagesThatBeginAndEndAtDifferentPlacesInABlock)
{
    if (!HasShaInstructions())
        GTEST_SKIP() << "this processor lacks the SHA instructions";
    const std::string file = test::PatternBytes(200000, 3);
    const std::size_t starts[] = {0, 1, 55, 63, 64, 65, 1000};
    const std::size_t lengths[] = {0, 1, 55, 56, 63, 64, 65, 119, 1000, 100003};
    const std::size_t steps[] = {1, 17, 64, 4096, file.size()};
    for (const std::size_t start : starts) {
        for (const std::size_t length : lengths) {
            const std::string_view piece = std::string_view(file).substr(start, length);
            const std::string expectedPiece = ToHex(LibraryDigest(piece));
            const std::string expectedFile = ToHex(LibraryDigest(file));
            for (const std::size_t step : steps) {
                if (step == 1 && length > 1000)
                    continue;
                Sha256 whole(Implementation::ShaInstructions);
                Sha256 part(Implementation::ShaInstructions);
                whole.update(file.data(), start);
                for (std::size_t at = 0; at < piece.size(); at += step) {
                    const std::string_view bytes = piece.substr(at, step);
                    Sha256::UpdateBoth(whole, part, bytes.data(), bytes.size());
                }
                whole.update(std::string_view(file).substr(start + length));
                EXPECT_EQ(ToHex(part.finish()), expectedPiece) << "piece at " << start << ", " << length << " bytes, steps of " << step;
                EXPECT_EQ(ToHex(whole.finish()), expectedFile) << "piece at " << start << ", " << length << " bytes, steps of " << step;
            }
        }
    }
}

// A file cut into consecutive pieces and read in chunks that do not line up with them, as a checked run
// hashes it: each chunk's bytes go to the file's message and, piece by piece, to the pieces' (one message,
// finished at each piece's end).
TEST(Sha256TwoStreamsTest, ConsecutivePiecesFromChunksThatCrossThem)
{
    const struct {
        std::size_t file;
        std::size_t piece;
        std::size_t chunk;
    } cases[] = {
        {(std::size_t{1} << 20) + 3, 1000, 65536},
        {100003, 63, 4097},
        {10000, 1, 64},
        {262144, 65537, 1000},
        {500, 1000, 7},
    };
    for (const Way way : {Way::TwoStreams, Way::Library}) {
        if (way == Way::TwoStreams && !HasShaInstructions())
            continue;
        const Implementation used = way == Way::Library ? Implementation::Library : Implementation::ShaInstructions;
        for (const auto& c : cases) {
            SCOPED_TRACE(WayName(way) + ": " + std::to_string(c.file) + " bytes, pieces of " + std::to_string(c.piece) +
                         ", chunks of " + std::to_string(c.chunk));
            const std::string file = test::PatternBytes(c.file, static_cast<unsigned>(c.piece));
            Sha256 whole(used);
            Sha256 pieces(Implementation::ShaInstructions); // against a library message: falls back to two updates
            std::vector<std::string> digests;
            std::size_t inPiece = 0;
            for (std::size_t at = 0; at < file.size(); at += c.chunk) {
                const std::string_view chunk = std::string_view(file).substr(at, c.chunk);
                for (std::size_t taken = 0; taken < chunk.size();) {
                    const std::size_t count = std::min(chunk.size() - taken, c.piece - inPiece);
                    Sha256::UpdateBoth(whole, pieces, chunk.data() + taken, count);
                    taken += count;
                    inPiece += count;
                    if (inPiece == c.piece) {
                        digests.push_back(ToHex(pieces.finish()));
                        inPiece = 0;
                    }
                }
            }
            if (inPiece > 0)
                digests.push_back(ToHex(pieces.finish()));
            EXPECT_EQ(ToHex(whole.finish()), ToHex(LibraryDigest(file)));
            ASSERT_EQ(digests.size(), (c.file + c.piece - 1) / c.piece);
            for (std::size_t n = 0; n < digests.size(); ++n)
                EXPECT_EQ(digests[n], ToHex(LibraryDigest(std::string_view(file).substr(n * c.piece, c.piece)))) << "piece " << n + 1;
        }
    }
}

TEST(Sha256Test, FinishStartsANewMessageAndAMovedDigestGoesOn)
{
    for (const Implementation implementation : {Implementation::Library, Implementation::ShaInstructions}) {
        Sha256 sha(implementation);
        sha.update("not part of the next message");
        sha.finish();
        sha.update("a");
        Sha256 moved = std::move(sha);
        moved.update("bc");
        EXPECT_EQ(ToHex(moved.finish()), KnownVectors()[1].hex);
        EXPECT_EQ(ToHex(moved.finish()), KnownVectors()[0].hex);
        Sha256 assigned(Implementation::Library);
        assigned.update("x");
        moved.update("ab");
        assigned = std::move(moved);
        assigned.update("c");
        EXPECT_EQ(ToHex(assigned.finish()), KnownVectors()[1].hex);
    }
}

TEST(Sha256Test, HexRoundTripAndRefusals)
{
    const std::string hex = KnownVectors()[1].hex;
    ASSERT_TRUE(DigestFromHex(hex, Sha256Algorithm()));
    EXPECT_EQ(ToHex(*DigestFromHex(hex, Sha256Algorithm())), hex);
    std::string upper = hex;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(DigestFromHex(upper, Sha256Algorithm()), DigestFromHex(hex, Sha256Algorithm()));

    const struct {
        const char* what;
        std::string text;
    } refused[] = {
        {"empty", ""},
        {"63 digits", hex.substr(1)},
        {"65 digits", hex + "0"},
        {"a letter past f", "g" + hex.substr(1)},
        {"a blank inside", hex.substr(0, 10) + " " + hex.substr(11)},
        {"a sign", "+" + hex.substr(1)},
    };
    for (const auto& c : refused)
        EXPECT_FALSE(DigestFromHex(c.text, Sha256Algorithm())) << c.what;
}

class Sha256FileTest : public test::TempDirTest {};

// Sizes around the block and its padding boundary (55/56 bytes), and a file of many reads, in the fastest
// implementation (what the program uses).
TEST_F(Sha256FileTest, DigestsMatchSha256sumOfRealFiles)
{
    const std::size_t sizes[] = {0, 1, 55, 56, 63, 64, 65, (std::size_t{1} << 20) + 3};
    std::vector<std::string> command = {"sha256sum", "--"};
    std::string expected;
    for (const std::size_t size : sizes) {
        const std::string name = "file" + std::to_string(size);
        const std::string content = test::PatternBytes(size, static_cast<unsigned>(size) + 1);
        test::WriteFile(name, content);
        command.push_back(name);
        expected += ToHex(test::Sha256Of(content)) + "  " + name + "\n";
    }
    const test::CommandResult sha256sum = test::RunCommand(command);
    ASSERT_EQ(sha256sum.exitCode, 0);
    EXPECT_EQ(sha256sum.output, expected);
}

} // namespace
} // namespace pelk
