#pragma once

// Piece sizes as people write them on a command line, and the piece size that divides a file into a given
// number of pieces.

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

namespace pelk::cli {

inline constexpr std::uint64_t kLargestPieceSize = 4294967295u;  // every PELK reads a count this large
inline constexpr std::uint64_t kLargestPieceCount = 2147483647u; // the info file holds a signed count

enum class SizeRefusal {
    NotANumber,          // empty, a sign, a stray character
    UnknownUnit,         // digits followed by something that is no unit
    Zero,                // a piece holds at least one byte
    NotWholeBytes,       // 1.3K: the decimal gives part of a byte
    TooPrecise,          // more decimal places than any unit can make whole
    TooLarge,            // beyond kLargestPieceSize
    ListSizeInOtherCase, // 1.44m: a size of the window's list in another letter case, making no whole bytes
};

using PieceSizeOrRefusal = std::variant<std::uint32_t, SizeRefusal>;

// A byte count, or a number with a unit: K M G T and KiB MiB GiB TiB are powers of 1024, KB MB GB TB powers
// of 1000, the letter in either case; b (lower case) is 512 bytes. The larger units (P E Z Y R Q) are read
// and refused as too large. Decimals are taken where they make a whole number of bytes (1.5M).
// The size list's texts written exactly keep the window's meaning: 1.44M is 1,440,000, 1.25M is 1,250,000,
// 720K is 720,000. "fat32" (any case) is 4,294,967,295, the largest file FAT32 holds. The result lies in
// 1 .. kLargestPieceSize.
PieceSizeOrRefusal ParsePieceSize(std::string_view text);

// The window's list text that `text` is in some letter case ("1.44M" for 1.44m).
std::optional<std::string_view> ListWordFor(std::string_view text);

enum class CountRefusal {
    NotANumber,          // not a plain decimal count
    Zero,                // no file divides into 0 pieces
    TooMany,             // beyond kLargestPieceCount
    MorePiecesThanBytes, // every piece holds at least one byte
    NoSuchShape,         // no piece size gives exactly that many pieces (9 bytes into 4)
    PieceTooLarge,       // the pieces would be larger than kLargestPieceSize
    EmptySource,         // an empty file has no pieces
};

using PieceCountOrRefusal = std::variant<std::uint64_t, CountRefusal>;

// A count of pieces written as a plain decimal number, 1 .. kLargestPieceCount.
PieceCountOrRefusal ParsePieceCount(std::string_view text);

// The piece size that divides `sourceSize` bytes into exactly `pieceCount` pieces of the shape a division
// writes: every piece as large as the first, the last shorter when it must be but never empty. Of the sizes
// that do, the smallest, so that the pieces are as even as they can be. An empty source has no such size.
using PieceSizeForCountOrRefusal = std::variant<std::uint32_t, CountRefusal>;
PieceSizeForCountOrRefusal PieceSizeForCount(std::uint64_t sourceSize, std::uint64_t pieceCount);

// Where no piece size gives `pieceCount` pieces: the nearest counts on either side that some size gives,
// with the piece size of each (9 bytes: 3 pieces of 3 bytes, or 5 of 2).
struct NearbyCounts {
    std::uint64_t fewer = 0;
    std::uint64_t fewerSize = 0;
    std::uint64_t more = 0;
    std::uint64_t moreSize = 0;
};
NearbyCounts NearbyPieceCounts(std::uint64_t sourceSize, std::uint64_t pieceCount);

} // namespace pelk::cli
