#pragma once

// The checksum file of a split set in the text format of GNU sha256sum, so that `sha256sum -c` checks a set
// without PELK: one line per file, "<the digest's lower-case hex digits>  <name>\n" (64 for SHA-256). A name
// holding a backslash, a line feed or a carriage return is written as sha256sum writes it: the line starts
// with a backslash and the name spells them `\\`, `\n` and `\r`.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/digest/digest.h"

namespace pelk {

// True when `name` goes into its line escaped.
bool ChecksumNameNeedsEscape(std::string_view name);

// The line sha256sum writes for a file called `name` with this digest, line feed included. A file name
// holds no NUL byte; a `name` that does gives a line no reader accepts.
std::string ChecksumLine(const Digest& digest, std::string_view name);

struct ChecksumEntry {
    Digest digest;
    std::string name;          // unescaped
    bool binaryMarker = false; // the line marked the file binary: " *name" instead of "  name"
    std::size_t line = 0;      // 1-based line number in the file
};

struct ChecksumFileError {
    enum class Kind {
        CannotRead,     // the file could not be read (errorCode holds errno)
        LineTooLong,    // a line longer than any checksum line can be: no checksum file of a set
        TooManyLines,   // more lines than the caller's limit: no checksum file of this set
        NoLines,        // no checksum line at all (empty, or only blank and comment lines)
        BadDigest,      // the line does not start with exactly the digest's hexadecimal digits (64 for
                        // SHA-256), nor is a tagged line ending in them
        NoSeparator,    // the digest is not followed by a blank, or a tagged name not by ") = "
        NoName,         // nothing after the separator
        BadEscape,      // an escaped line holds a backslash not followed by '\\', 'n' or 'r'
        NulByte,        // a line holds a NUL byte (in a file whose first line ends in LF)
        ConflictingLine // the name was given before with another digest (otherLine)
    };
    Kind kind = Kind::NoLines;
    std::size_t line = 0;      // 1-based line the fault is on; 0 for faults of the file as a whole
    std::size_t otherLine = 0; // ConflictingLine: the earlier line of that name
    int errorCode = 0;         // CannotRead: errno
};

// The longest line a set's checksum file can need: the tagged form's, with a backslash, the tag and " (",
// "./", a 255-byte name with every byte escaped, ") = ", the digest, CR LF.
std::size_t LongestChecksumLine(const DigestAlgorithm& algorithm);

// Reads the checksum file of `algorithm`'s digests open on `fd` from offset 0 (its offset is left alone) line
// by line, and hands each checksum line to `visit` in order, in memory for one line whatever the file holds.
// It reads every form `sha256sum -c` reads: "DIGEST  NAME", "DIGEST *NAME" and "DIGEST NAME" (any blank, tab
// too, after the digest), the tagged "SHA256 (NAME) = DIGEST" of `sha256sum --tag` (the algorithm's tag),
// either with a leading backslash for an escaped name; lines end in LF or CR LF (the last may lack its end),
// or every record in NUL when the first one does (`sha256sum -z`, whose names are never escaped). Blank
// lines and lines starting with '#' are skipped, blanks before the digest are allowed, the digest may be in
// either case, and a leading "./" is not part of the name. Stricter than sha256sum (which warns and goes
// on), it stops at the first fault: a read error, a line longer than LongestChecksumLine, more than
// `mostLines` lines of any kind, a line it cannot read, a NUL byte inside a line, or the fault `visit`
// returns. A name given twice is for the visitor to judge: only it knows which names count.
std::optional<ChecksumFileError>
ScanChecksumFile(int fd, const DigestAlgorithm& algorithm, std::uint64_t mostLines,
                 const std::function<std::optional<ChecksumFileError>(const ChecksumEntry&)>& visit);

// The most lines the checksum file of a set with that many pieces may have: one per piece, the joined
// file's, and room for comments and blank lines.
std::uint64_t ChecksumFileLineLimit(std::int64_t pieceCount);

} // namespace pelk
