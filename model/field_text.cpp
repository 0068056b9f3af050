/*
 * Shortens and reads field text held as bytes. ReadUnsignedField limits the text by characters,
 * then moves one index past blanks, sign, digits and blanks, and accepts only if that index
 * reaches the end. LimitBytes limits a name by bytes instead and uses the UTF-8 check to choose
 * where to cut.
 */
#include "model/field_text.h"

#include <algorithm>
#include <limits>

namespace pelk::model {
namespace {

constexpr std::size_t kFieldRoom = 31;

// Judges structure only: the length each lead byte announces and its continuation bytes, not which
// code point they encode.
bool IsValidUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3
                                                   : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += length;
    }
    return true;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The first `count` characters of UTF-8 `text`; every byte of a sequence that is not UTF-8 counts as one.
std::string_view FirstCharacters(std::string_view text, std::size_t count)
{
    std::size_t i = 0;
    for (std::size_t seen = 0; i < text.size() && seen < count; ++seen) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            ++i;
    }
    return text.substr(0, i);
}

} // namespace

std::string LimitBytes(std::string name, std::size_t limit)
{
    if (name.size() <= limit)
        return name;
    std::size_t cut = limit;
    // Moves the cut back while the first dropped byte continues a character: with a limit of 4 and
    // a three-byte character at bytes 3 to 5, the cut goes from 4 to 3. Other text is cut exactly
    // at the limit.
    if (IsValidUtf8(name)) {
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;
    }
    name.resize(cut);
    return name;
}

std::optional<std::uint32_t> ReadUnsignedField(std::string_view text)
{
    text = FirstCharacters(text, kFieldRoom);
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    if (i < text.size() && text[i] == '-')
        return std::nullopt;
    // Marks the sign if there is one, so for "+0" the zero check below sees the "+" and not the
    // digit.
    const std::size_t numberStart = i;
    if (i < text.size() && text[i] == '+')
        ++i;
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint32_t>::max();
    std::uint64_t value = 0;
    while (i < text.size() && IsDigit(text[i])) {
        // Clamping at each digit keeps the product well inside 64 bits, however many digits
        // follow, and a value that reached the maximum stays there.
        value = std::min(kMax, value * 10 + static_cast<std::uint64_t>(text[i] - '0'));
        ++i;
    }
    // A 0 counts only when it was written as a digit 0: this refuses an empty text, a lone sign and "+0".
    if (value == 0 && (numberStart >= text.size() || text[numberStart] != '0'))
        return std::nullopt;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    if (i != text.size())
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

} // namespace pelk::model
