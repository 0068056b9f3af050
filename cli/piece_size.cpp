#include "piece_size.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string>

#include "engine/set/size_words.h"

namespace pelk::cli {
namespace {

__extension__ typedef unsigned __int128 Wide; // exact products of a 24-digit fraction and a unit

// A unit is a power of two or of ten: the kind decides which decimals make whole bytes.
struct Unit {
    std::string_view suffix; // upper case
    unsigned base;
    unsigned exponent;
};

constexpr std::array kUnits{
    Unit{"", 10, 0},    Unit{"K", 2, 10},   Unit{"KIB", 2, 10}, Unit{"KB", 10, 3},  Unit{"M", 2, 20},
    Unit{"MIB", 2, 20}, Unit{"MB", 10, 6},  Unit{"G", 2, 30},   Unit{"GIB", 2, 30}, Unit{"GB", 10, 9},
    Unit{"T", 2, 40},   Unit{"TIB", 2, 40}, Unit{"TB", 10, 12},
};
// GNU split's 512-byte block, in lower case only: "B" alone would read as bytes.
constexpr Unit kBlockUnit{"b", 2, 9};
// The units beyond T that GNU split reads: any piece of one is too large, so only their names matter.
constexpr std::array<std::string_view, 18> kHugeUnits{"P", "PIB", "PB", "E", "EIB", "EB", "Z", "ZIB", "ZB",
                                                      "Y", "YIB", "YB", "R", "RIB", "RB", "Q", "QIB", "QB"};


// Fractions of this many digits still fit 128 bits; that covers every whole fraction of G (30 digits at
// most) and all but the last two digits of T's, which no one writes.
constexpr std::size_t kMostDecimals = 38;
// Thirteen digits already exceed kLargestPieceSize, so longer integer parts need not be multiplied out.
constexpr std::size_t kMostIntegerDigits = 13;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string Upper(std::string_view text)
{
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper;
}

// The digits as a number; the caller keeps them short enough to fit.
Wide DigitsValue(std::string_view digits)
{
    Wide value = 0;
    for (const char c : digits)
        value = value * 10 + static_cast<unsigned>(c - '0');
    return value;
}

Wide Power(unsigned base, std::size_t exponent)
{
    Wide value = 1;
    while (exponent-- > 0)
        value *= base;
    return value;
}

// The bytes that the fraction 0.`digits` of `unit` makes; empty when that is not a whole number. The digits
// end in a non-zero digit, so 10 never divides them: the unit's own factors must cancel the denominator.
std::optional<Wide> FractionBytes(std::string_view digits, const Unit& unit)
{
    const Wide value = DigitsValue(digits);
    const std::size_t places = digits.size();
    if (places == 0)
        return 0;
    if (places > unit.exponent)
        return std::nullopt;
    if (unit.base == 10)
        return value * Power(10, unit.exponent - places);
    const Wide fives = Power(5, places); // 10^places = 2^places * 5^places; the unit holds the twos
    if (value % fives != 0)
        return std::nullopt;
    return value / fives * Power(2, unit.exponent - places);
}

std::uint64_t DivideRoundingUp(std::uint64_t dividend, std::uint64_t divisor)
{
    return dividend / divisor + (dividend % divisor != 0 ? 1 : 0);
}

} // namespace

std::optional<std::string_view> ListWordFor(std::string_view text)
{
    for (const SizeWord& named : kSizeWords) {
        if (named.inWindowList && Upper(text) == Upper(named.word))
            return named.word;
    }
    return std::nullopt;
}

PieceSizeOrRefusal ParsePieceSize(std::string_view text)
{
    // The window's list texts mean their sizes when written exactly so; the other words in any case.
    for (const SizeWord& named : kSizeWords) {
        if (named.inWindowList ? text == named.word : Upper(text) == Upper(named.word))
            return named.bytes;
    }

    std::size_t at = 0;
    while (at < text.size() && IsDigit(text[at]))
        ++at;
    std::string_view integer = text.substr(0, at);
    std::string_view fraction;
    if (at < text.size() && text[at] == '.') {
        const std::size_t fractionStart = ++at;
        while (at < text.size() && IsDigit(text[at]))
            ++at;
        fraction = text.substr(fractionStart, at - fractionStart);
    }
    if (integer.empty() && fraction.empty())
        return SizeRefusal::NotANumber;
    const std::string suffix = Upper(text.substr(at));
    const auto listed = std::find_if(kUnits.begin(), kUnits.end(), [&](const Unit& u) { return u.suffix == suffix; });
    const Unit* unit = text.substr(at) == kBlockUnit.suffix ? &kBlockUnit : (listed != kUnits.end() ? &*listed : nullptr);
    if (std::find(kHugeUnits.begin(), kHugeUnits.end(), suffix) != kHugeUnits.end()) {
        const bool zero = integer.find_first_not_of('0') == std::string_view::npos &&
                          fraction.find_first_not_of('0') == std::string_view::npos;
        return zero ? SizeRefusal::Zero : SizeRefusal::TooLarge;
    }
    if (unit == nullptr) {
        const bool unitLike = std::isalpha(static_cast<unsigned char>(text[at])) != 0;
        return unitLike ? SizeRefusal::UnknownUnit : SizeRefusal::NotANumber;
    }

    integer.remove_prefix(std::min(integer.find_first_not_of('0'), integer.size()));
    fraction.remove_suffix(fraction.size() - (fraction.find_last_not_of('0') + 1));
    if (integer.size() > kMostIntegerDigits)
        return SizeRefusal::TooLarge;
    if (fraction.size() > kMostDecimals)
        return SizeRefusal::TooPrecise;

    const std::optional<Wide> fractionBytes = FractionBytes(fraction, *unit);
    if (!fractionBytes)
        return ListWordFor(text) ? SizeRefusal::ListSizeInOtherCase : SizeRefusal::NotWholeBytes;
    const Wide bytes = DigitsValue(integer) * Power(unit->base, unit->exponent) + *fractionBytes;
    if (bytes == 0)
        return SizeRefusal::Zero;
    if (bytes > kLargestPieceSize)
        return SizeRefusal::TooLarge;
    return static_cast<std::uint32_t>(bytes);
}

PieceCountOrRefusal ParsePieceCount(std::string_view text)
{
    if (text.empty() || !std::all_of(text.begin(), text.end(), IsDigit))
        return CountRefusal::NotANumber;
    text.remove_prefix(std::min(text.find_first_not_of('0'), text.size()));
    if (text.empty())
        return CountRefusal::Zero;
    if (text.size() > 10 || DigitsValue(text) > kLargestPieceCount)
        return CountRefusal::TooMany;
    return static_cast<std::uint64_t>(DigitsValue(text));
}

PieceSizeForCountOrRefusal PieceSizeForCount(std::uint64_t sourceSize, std::uint64_t pieceCount)
{
    if (pieceCount == 0)
        return CountRefusal::Zero;
    if (sourceSize == 0)
        return CountRefusal::EmptySource;
    if (pieceCount > sourceSize)
        return CountRefusal::MorePiecesThanBytes;
    // Size P gives pieceCount pieces exactly when (pieceCount - 1) * P < sourceSize <= pieceCount * P; the
    // smallest P with the right bound is the rounded-up share, so either it fits the left bound or none does.
    const std::uint64_t share = DivideRoundingUp(sourceSize, pieceCount);
    if (Wide{pieceCount - 1} * share >= sourceSize)
        return CountRefusal::NoSuchShape;
    if (share > kLargestPieceSize)
        return CountRefusal::PieceTooLarge;
    return static_cast<std::uint32_t>(share);
}

NearbyCounts NearbyPieceCounts(std::uint64_t sourceSize, std::uint64_t pieceCount)
{
    // The rounded-up share gives fewer pieces than asked; one byte less per piece gives more.
    const std::uint64_t share = DivideRoundingUp(sourceSize, pieceCount);
    NearbyCounts nearby;
    nearby.fewerSize = share;
    nearby.fewer = DivideRoundingUp(sourceSize, share);
    nearby.moreSize = share > 1 ? share - 1 : 1;
    nearby.more = DivideRoundingUp(sourceSize, nearby.moreSize);
    return nearby;
}

} // namespace pelk::cli
