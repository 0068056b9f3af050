#include "display_width.h"

#include <array>

namespace pelk::cli {
namespace {

struct Range {
    char32_t first;
    char32_t last;
};

// The wide and full-width blocks of Unicode's East Asian Width property, coarsely: what PELK's texts and
// file names in the CJK scripts use.
constexpr std::array kWide{
    Range{0x1100, 0x115F},   Range{0x2E80, 0x303E},   Range{0x3041, 0x33FF},   Range{0x3400, 0x4DBF},
    Range{0x4E00, 0x9FFF},   Range{0xA000, 0xA4CF},   Range{0xAC00, 0xD7A3},   Range{0xF900, 0xFAFF},
    Range{0xFE30, 0xFE4F},   Range{0xFF00, 0xFF60},   Range{0xFFE0, 0xFFE6},   Range{0x1F300, 0x1F64F},
    Range{0x1F900, 0x1F9FF}, Range{0x20000, 0x2FFFD}, Range{0x30000, 0x3FFFD},
};

bool IsWide(char32_t c)
{
    for (const Range& range : kWide) {
        if (c >= range.first && c <= range.last)
            return true;
    }
    return false;
}

// The length in bytes of the UTF-8 sequence that starts with `lead`; a stray byte counts as one.
std::size_t SequenceLength(unsigned char lead)
{
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

struct Character {
    std::size_t bytes;
    std::size_t columns;
};

Character CharacterAt(std::string_view text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = SequenceLength(lead);
    if (length == 1 || at + length > text.size())
        return {1, lead < 0x20 ? 0u : 1u};
    char32_t c = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i)
        c = (c << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    return {length, IsWide(c) ? 2u : 1u};
}

} // namespace

std::size_t DisplayWidth(std::string_view utf8)
{
    std::size_t columns = 0;
    for (std::size_t at = 0; at < utf8.size();) {
        const Character character = CharacterAt(utf8, at);
        columns += character.columns;
        at += character.bytes;
    }
    return columns;
}

std::string_view FitToWidth(std::string_view utf8, std::size_t columns)
{
    std::size_t used = 0;
    std::size_t at = 0;
    while (at < utf8.size()) {
        const Character character = CharacterAt(utf8, at);
        if (used + character.columns > columns)
            break;
        used += character.columns;
        at += character.bytes;
    }
    return utf8.substr(0, at);
}

} // namespace pelk::cli
