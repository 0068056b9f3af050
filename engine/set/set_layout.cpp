/*
 * Converts between a piece's position in a set and the name it is stored under, in both
 * directions. PieceName turns position n into a carried number and writes it as digits,
 * fixed-width letters or widening letters. PieceNumberOf strips the base name and dot, has
 * SuffixNumber read the rest in the same layout and undoes the offset. Writers and readers mirror
 * each other, so a change to one needs its counterpart; a suffix that does not fit the layout
 * yields nullopt.
 */
#include "engine/set/set_layout.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace pelk {
namespace {

constexpr std::int64_t kLetters = 26;
// Past this many letters a number no longer fits: a widening suffix of 2k + 2 letters holds k + 2 of them.
constexpr std::size_t kMostLetters = 12;

std::int64_t Power(std::int64_t base, int exponent)
{
    std::int64_t result = 1;
    while (exponent-- > 0)
        result *= base;
    return result;
}

// Fills from the right in base 26, with 'a' as zero: 27 in two letters is "bb". The number must be
// below 26^width, as higher letters are dropped.
std::string InLetters(std::int64_t number, int width)
{
    std::string letters(static_cast<std::size_t>(width), 'a');
    for (auto letter = letters.rbegin(); letter != letters.rend() && number > 0; ++letter, number /= kLetters)
        *letter = static_cast<char>('a' + number % kLetters);
    return letters;
}

std::optional<std::int64_t> FromLetters(std::string_view letters)
{
    if (letters.empty() || letters.size() > kMostLetters ||
        !std::all_of(letters.begin(), letters.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
        return std::nullopt;
    std::int64_t number = 0;
    for (const char c : letters)
        number = number * kLetters + (c - 'a');
    return number;
}

// A widening set of width w has, at its k-th width, k z's and then w + k letters of which the first is no z:
// 25 * 26^(w + k - 1) names.
std::int64_t NamesAtWidening(int width, int k)
{
    return (kLetters - 1) * Power(kLetters, width + k - 1);
}

std::string InWideningLetters(std::int64_t number, int width)
{
    int k = 0;
    // Each pass skips one whole width. With width 2, numbers 0 to 649 are aa to yz; 650 leaves 0
    // at k = 1 and becomes "zaaa".
    for (; number >= NamesAtWidening(width, k); ++k)
        number -= NamesAtWidening(width, k);
    return std::string(static_cast<std::size_t>(k), 'z') + InLetters(number, width + k);
}

std::optional<std::int64_t> FromWideningLetters(std::string_view letters, int width)
{
    // For all z's the search returns npos, which min turns into the full length; the rest is then
    // empty and FromLetters refuses it.
    const auto k = static_cast<int>(std::min(letters.find_first_not_of('z'), letters.size()));
    const std::string_view rest = letters.substr(static_cast<std::size_t>(k));
    const std::optional<std::int64_t> number = FromLetters(rest);
    if (!number || rest.size() != static_cast<std::size_t>(width + k))
        return std::nullopt;
    // Adds back the names of the narrower widths: "zaab" at width 2 is 650 + 1 = 651.
    std::int64_t before = 0;
    for (int j = 0; j < k; ++j)
        before += NamesAtWidening(width, j);
    return before + *number;
}

std::optional<std::int64_t> FromDigits(std::string_view digits, int fewest)
{
    std::int64_t number = 0;
    const auto [end, fault] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // Written in the layout's digits, or in more without a leading zero.
    const auto least = static_cast<std::size_t>(fewest);
    const bool canonical = digits.size() == least || (digits.size() > least && digits.front() != '0');
    // from_chars stops at the first character it cannot use, so the end check refuses "001x"; a
    // number too large for 64 bits sets the fault.
    if (fault != std::errc{} || end != digits.data() + digits.size() || !canonical)
        return std::nullopt;
    return number;
}

} // namespace

std::string PieceName(std::string_view base, const SetLayout& layout, std::int64_t n)
{
    const std::int64_t number = layout.firstNumber + n - 1;
    std::string name(base);
    if (layout.dotted)
        name += '.';
    switch (layout.suffix) {
    case PieceSuffix::Letters:
        return name += InLetters(number, layout.digits);
    case PieceSuffix::WideningLetters:
        return name += InWideningLetters(number, layout.digits);
    case PieceSuffix::Digits:
        break;
    }
    char digits[32];
    // The width is a minimum: 1000 in a three-digit layout is written in full.
    std::snprintf(digits, sizeof digits, "%0*lld", layout.digits, static_cast<long long>(number));
    return name += digits;
}

std::optional<std::int64_t> SuffixNumber(std::string_view suffix, const SetLayout& layout)
{
    switch (layout.suffix) {
    case PieceSuffix::Letters:
        // Without the exact length, "a" and "aa" would both read as 0.
        if (suffix.size() != static_cast<std::size_t>(layout.digits))
            return std::nullopt;
        return FromLetters(suffix);
    case PieceSuffix::WideningLetters:
        return FromWideningLetters(suffix, layout.digits);
    case PieceSuffix::Digits:
        break;
    }
    return FromDigits(suffix, layout.digits);
}

std::optional<std::int32_t> PieceNumberOf(std::string_view name, std::string_view base, const SetLayout& layout,
                                          std::int32_t count)
{
    const std::size_t separator = layout.dotted ? 1 : 0;
    // The length test comes first: it keeps the index of the dot in range and leaves at least one
    // suffix character.
    if (name.size() <= base.size() + separator || !name.starts_with(base) ||
        (layout.dotted && name[base.size()] != '.'))
        return std::nullopt;
    const std::optional<std::int64_t> number = SuffixNumber(name.substr(base.size() + separator), layout);
    if (!number)
        return std::nullopt;
    const std::int64_t n = *number - layout.firstNumber + 1;
    // Checked before narrowing, since count bounds n to 32 bits. With firstNumber 1, "000" gives n
    // = 0 and is refused.
    if (n < 1 || n > count)
        return std::nullopt;
    return static_cast<std::int32_t>(n);
}

} // namespace pelk
