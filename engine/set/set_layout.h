#pragma once

// How the pieces of a set are numbered and sized: the rule every join and check applies.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pelk {

// How a piece's number is written after the set's base name.
enum class PieceSuffix : std::uint8_t {
    Digits,          // .001, .002, ...: at least `digits` digits, more only where the number needs them
    Letters,         // aa, ab, ... zz: exactly `digits` letters, as `split -a N` writes them
    WideningLetters, // aa ... yz, then zaaa ... zyzz, zzaaaaaa ...: `split` with its width left to widen
};

// A division writes NAME.001, NAME.002, ... (three digits at least, more from .1000 on), every piece the size
// of the first and the last one no longer. Other tools number from .000 or .001 in 2 to 6 digits, or in 1 to 6
// letters from aa (with a dot before them or none: `split`'s own prefix is "x", making xaa, xab, ...), and
// `split -n K` gives the last piece the remainder, so it may be the longest.
struct SetLayout {
    std::int64_t firstNumber = 1; // the number the set's first piece carries: 0 or 1 (letters: aa is 0)
    int digits = 3;               // the fewest digits a number is written in; letters: how many
    bool lastMayBeLonger = false;
    PieceSuffix suffix = PieceSuffix::Digits;
    bool dotted = true; // a dot between the base name and the number

    friend bool operator==(const SetLayout&, const SetLayout&) = default;
};

// The name of the set's n-th piece (n from 1), with the number it carries written in at least
// `layout.digits` digits: PieceName("a", {}, 2) is "a.002", PieceName("a", {0, 2, true}, 1) is "a.00",
// PieceName("x", {0, 2, true, PieceSuffix::Letters, false}, 2) is "xab".
std::string PieceName(std::string_view base, const SetLayout& layout, std::int64_t n);

// The number a suffix (what follows the base name and its dot) carries when it is written as `layout`
// writes numbers; firstNumber is not applied.
std::optional<std::int64_t> SuffixNumber(std::string_view suffix, const SetLayout& layout);

// n when `name` is PieceName(base, layout, n) for some n in 1 .. count.
std::optional<std::int32_t> PieceNumberOf(std::string_view name, std::string_view base, const SetLayout& layout,
                                          std::int32_t count);

// Whether a piece of `size` bytes fits a set whose first piece has `firstSize`: every piece but the last is
// exactly that large; the last is not empty and, unless the layout allows it, no longer.
constexpr bool FitsSetShape(std::uint64_t size, std::uint64_t firstSize, bool isLast, const SetLayout& layout)
{
    if (!isLast)
        return size == firstSize;
    return size > 0 && (layout.lastMayBeLonger || size <= firstSize);
}

} // namespace pelk
