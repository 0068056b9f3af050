/*
 * Turns digests into hexadecimal text and back, and lets two hashers take the same bytes, in one
 * pass if the first can do that with the second and one after the other if not.
 */
#include "engine/digest/digest.h"

namespace pelk {
namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

void Hasher::UpdateBoth(Hasher& first, Hasher& second, const void* data, std::size_t size)
{
    // False promises that nothing was appended, so the two updates below cannot add the bytes
    // twice.
    if (first.updateTogether(second, data, size))
        return;
    first.update(data, size);
    second.update(data, size);
}

bool Hasher::updateTogether(Hasher&, const void*, std::size_t)
{
    return false;
}

std::string ToHex(const Digest& digest)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * digest.size());
    for (const std::uint8_t byte : digest.bytes()) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0x0f];
    }
    return hex;
}

std::optional<Digest> DigestFromHex(std::string_view hex, const DigestAlgorithm& algorithm)
{
    std::array<std::uint8_t, kLongestDigest> bytes{};
    // The exact length is checked first, which keeps both digit indexes below inside hex.
    if (hex.size() != algorithm.hexDigits() || algorithm.size > bytes.size())
        return std::nullopt;
    for (std::size_t i = 0; i < hex.size() / 2; ++i) {
        const int high = HexValue(hex[2 * i]);
        const int low = HexValue(hex[2 * i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // The digits a and 7 give 10 << 4 | 7, the byte 167.
        bytes[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return Digest(std::span<const std::uint8_t>(bytes.data(), hex.size() / 2));
}

} // namespace pelk
