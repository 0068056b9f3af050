// SHA-256 through libcrypto: the published test vectors however the message is cut into updates, the
// digests sha256sum gives for real files, and the hexadecimal form in both directions.

#include <cctype>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/sha256.h"
#include "support/run_command.h"
#include "support/temp_dir.h"

namespace pelk {
namespace {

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
        {"MillionA", std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    return vectors;
}

// Update sizes around the 64-byte block, so that the library's buffering of partial blocks is exercised.
class Sha256VectorTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(Sha256VectorTest, KnownDigestsHoweverTheMessageIsCut)
{
    const std::size_t step = GetParam();
    for (const Vector& vector : KnownVectors()) {
        Sha256 sha;
        for (std::size_t at = 0; at < vector.message.size(); at += step)
            sha.update(std::string_view(vector.message).substr(at, step));
        EXPECT_EQ(ToHex(sha.finish()), vector.hex) << vector.name;
        EXPECT_EQ(ToHex(Sha256::Of(vector.message)), vector.hex) << vector.name;
    }
}

INSTANTIATE_TEST_SUITE_P(UpdateSizes, Sha256VectorTest, ::testing::Values(1, 55, 63, 64, 65, 4096, 1 << 20),
                         [](const auto& param) { return "Step" + std::to_string(param.param); });

TEST(Sha256Test, FinishStartsANewMessageAndAMovedDigestGoesOn)
{
    Sha256 sha;
    sha.update("not part of the next message");
    sha.finish();
    sha.update("a");
    Sha256 moved = std::move(sha);
    moved.update("bc");
    EXPECT_EQ(ToHex(moved.finish()), KnownVectors()[1].hex);
    EXPECT_EQ(ToHex(moved.finish()), KnownVectors()[0].hex);
}

TEST(Sha256Test, HexRoundTripAndRefusals)
{
    const std::string hex = KnownVectors()[1].hex;
    ASSERT_TRUE(DigestFromHex(hex));
    EXPECT_EQ(ToHex(*DigestFromHex(hex)), hex);
    std::string upper = hex;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(DigestFromHex(upper), DigestFromHex(hex));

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
        EXPECT_FALSE(DigestFromHex(c.text)) << c.what;
}

class Sha256FileTest : public test::TempDirTest {};

// Sizes around the block and its padding boundary (55/56 bytes), and a file of many reads.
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
        expected += ToHex(Sha256::Of(content)) + "  " + name + "\n";
    }
    const test::CommandResult sha256sum = test::RunCommand(command);
    ASSERT_EQ(sha256sum.exitCode, 0);
    EXPECT_EQ(sha256sum.output, expected);
}

} // namespace
} // namespace pelk
