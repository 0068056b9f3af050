#include "piece_size.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace pelk::cli {
namespace {

__extension__ typedef unsigned __int128 Wide; // exact products of a 24-digit fraction and a unit

struct Unit {
    std::string_view suffix; // upper case
    std::uint64_t factor;
};

constexpr std::uint64_t kKi = 1024;
constexpr std::array kUnits{
    Unit{"", 1},
    Unit{"K", kKi},
    Unit{"KIB", kKi},
    Unit{"KB", 1000},
    Unit{"M", kKi * kKi},
    Unit{"MIB", kKi * kKi},
    Unit{"MB", 1000 * 1000},
    Unit{"G", kKi * kKi * kKi},
    Unit{"GIB", kKi * kKi * kKi},
    Unit{"GB", 1000 * 1000 * 1000},
    Unit{"T", kKi * kKi * kKi * kKi},
    Unit{"TIB", kKi * kKi * kKi * kKi},
    Unit{"TB", 1000ull * 1000 * 1000 * 1000},
};

// The window's size list: its texts mean these sizes when written exactly as the list shows them.
struct ListSize {
    std::string_view text;
    std::uint32_t bytes;
};
constexpr std::array kListSizes{ListSize{"1.44M", 1440000}, ListSize{"1.25M", 1250000}, ListSize{"720K", 720000}};

// 10^24 * 2^40 still fits 128 bits; no unit can make a longer fraction whole beyond what this covers
// except the binary units' long exact fractions, which no one writes.
constexpr std::size_t kMostDecimals = 24;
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

Wide PowerOfTen(std::size_t exponent)
{
    Wide value = 1;
    while (exponent-- > 0)
        value *= 10;
    return value;
}

std::uint64_t DivideRoundingUp(std::uint64_t dividend, std::uint64_t divisor)
{
    return dividend / divisor + (dividend % divisor != 0 ? 1 : 0);
}

} // namespace

PieceSizeOrRefusal ParsePieceSize(std::string_view text)
{
    for (const ListSize& listed : kListSizes) {
        if (text == listed.text)
            return listed.bytes;
    }
    if (Upper(text) == "FAT32")
        return static_cast<std::uint32_t>(kLargestPieceSize);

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
    const auto unit = std::find_if(kUnits.begin(), kUnits.end(), [&](const Unit& u) { return u.suffix == suffix; });
    if (unit == kUnits.end()) {
        const bool unitLike = std::isalpha(static_cast<unsigned char>(text[at])) != 0;
        return unitLike ? SizeRefusal::UnknownUnit : SizeRefusal::NotANumber;
    }

    integer.remove_prefix(std::min(integer.find_first_not_of('0'), integer.size()));
    fraction.remove_suffix(fraction.size() - (fraction.find_last_not_of('0') + 1));
    if (integer.size() > kMostIntegerDigits)
        return SizeRefusal::TooLarge;
    if (fraction.size() > kMostDecimals)
        return SizeRefusal::TooPrecise;

    const Wide scaledFraction = DigitsValue(fraction) * unit->factor;
    const Wide denominator = PowerOfTen(fraction.size());
    if (scaledFraction % denominator != 0)
        return SizeRefusal::NotWholeBytes;
    const Wide bytes = DigitsValue(integer) * unit->factor + scaledFraction / denominator;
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
