/*
 * Turns arbitrary bytes into text that a display shows instead of acting on, and fills markers in
 * message texts. EscapedForDisplay eats its input from the front: a backslash, a named control or
 * one decoded sequence at a time, with octal for what DecodeUtf8 rejects or ReordersOrControls
 * picks out. ReplaceMarker stands apart and escapes nothing.
 */
#include "engine/messages/display_text.h"

#include <cstdint>

namespace pelk {
namespace {

// The length of the well-formed UTF-8 sequence at the start of `text` and its code point; 0 when the bytes
// there are not one (overlong, a surrogate, beyond U+10FFFF, cut short).
std::size_t DecodeUtf8(std::string_view text, char32_t& point)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // Read without a length check: `text` must not be empty, which the caller's loop condition
    // ensures.
    const unsigned char lead = byte(0);
    std::size_t length;
    char32_t lowest;
    if (lead < 0x80) {
        point = lead;
        return 1;
    }
    // C0 and C1 could begin only overlong forms, and 80 to BF only continue a sequence, so both
    // ranges fall through to the 0.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        lowest = 0x80;
        point = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        lowest = 0x800;
        point = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        lowest = 0x10000;
        point = lead & 0x07u;
    } else {
        return 0;
    }
    if (text.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0u) != 0x80u)
            return 0;
        point = (point << 6) | (byte(i) & 0x3Fu);
    }
    // E0 80 AF passes the bit tests but decodes to 0x2F, below 0x800, and is refused here.
    if (point < lowest || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
        return 0;
    return length;
}

bool ReordersOrControls(char32_t point)
{
    return (point >= 0x80 && point <= 0x9F) || point == 0x200E || point == 0x200F ||
           (point >= 0x202A && point <= 0x202E) || (point >= 0x2066 && point <= 0x2069);
}

void AppendOctal(std::string& out, unsigned char byte)
{
    out += '\\';
    // ESC, 0x1B, gives the digits 0, 3, 3.
    out += static_cast<char>('0' + (byte >> 6));
    out += static_cast<char>('0' + ((byte >> 3) & 7));
    out += static_cast<char>('0' + (byte & 7));
}

} // namespace

std::string EscapedForDisplay(std::string_view text)
{
    static constexpr std::string_view kNamedEscapes = "\a\b\t\n\v\f\r";
    static constexpr std::string_view kEscapeLetters = "abtnvfr";
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const char c = text.front();
        if (c == '\\') {
            out += "\\\\";
            text.remove_prefix(1);
            continue;
        }
        if (const std::size_t named = kNamedEscapes.find(c); named != std::string_view::npos) {
            out += '\\';
            out += kEscapeLetters[named];
            text.remove_prefix(1);
            continue;
        }
        char32_t point = 0;
        const std::size_t length = DecodeUtf8(text, point);
        if (length == 0) {
            AppendOctal(out, static_cast<unsigned char>(c));
            // Only one byte is dropped, so a whole character right after a broken lead byte is
            // still kept.
            text.remove_prefix(1);
            continue;
        }
        const bool shown = point >= 0x20 && point != 0x7F && !ReordersOrControls(point);
        // U+202E is hidden as \342\200\256, one escape for each of its bytes.
        for (std::size_t i = 0; i < length; ++i) {
            if (shown)
                out += text[i];
            else
                AppendOctal(out, static_cast<unsigned char>(text[i]));
        }
        text.remove_prefix(length);
    }
    return out;
}

std::string ReplaceMarker(std::string text, std::string_view marker, std::string_view insert)
{
    // `marker` must not be empty: find would match it at each step and the loop would not end.
    for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at + insert.size()))
        text.replace(at, marker.size(), insert);
    return text;
}

} // namespace pelk
