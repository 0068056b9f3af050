/*
 * Parses a field in one pass from left to right, with i moving over blanks, sign, digits and
 * trailing blanks; whatever stops it before the end refuses the text.
 */
#include "unsigned_field.h"

#include <limits>

namespace pelk {
namespace {

constexpr qsizetype kFieldRoom = 31;

bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

std::optional<std::uint32_t> ReadUnsignedField(QStringView text)
{
    // Cut first: characters past the 31st are ignored, not refused.
    text = text.left(kFieldRoom);
    qsizetype i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    if (i < text.size() && text[i] == QLatin1Char('-'))
        return std::nullopt;
    const qsizetype numberStart = i;
    if (i < text.size() && text[i] == QLatin1Char('+'))
        ++i;
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint32_t>::max();
    std::uint64_t value = 0;
    while (i < text.size() && IsDigit(text[i])) {
        // Clamped at each digit, so value * 10 + 9 fits 64 bits: 4294967296 becomes 4294967295,
        // and further digits leave it there.
        value = std::min(kMax, value * 10 + static_cast<std::uint64_t>(text[i].unicode() - u'0'));
        ++i;
    }
    // A 0 counts only when it was written as a digit 0: this refuses an empty text, a lone sign and "+0".
    if (value == 0 && (numberStart >= text.size() || text[numberStart] != QLatin1Char('0')))
        return std::nullopt;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    if (i != text.size())
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

} // namespace pelk
