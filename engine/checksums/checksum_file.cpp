#include "engine/checksums/checksum_file.h"

#include <algorithm>
#include <cerrno>

#include "platform/descriptor.h"

namespace pelk {
namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The name an escaped line spells; empty when an escape is not one sha256sum writes.
std::optional<std::string> Unescape(std::string_view escaped)
{
    std::string name;
    name.reserve(escaped.size());
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        if (escaped[i] != '\\') {
            name += escaped[i];
            continue;
        }
        if (++i == escaped.size())
            return std::nullopt;
        switch (escaped[i]) {
        case '\\':
            name += '\\';
            break;
        case 'n':
            name += '\n';
            break;
        case 'r':
            name += '\r';
            break;
        default:
            return std::nullopt;
        }
    }
    return name;
}

ChecksumFileError LineError(ChecksumFileError::Kind kind, std::size_t line)
{
    return {kind, line, 0, 0};
}

// Where `text` has exactly the algorithm's hexadecimal digits from `at` on; they are the digest.
bool DigestAt(std::string_view text, std::size_t at, const DigestAlgorithm& algorithm, ChecksumEntry& entry)
{
    const std::size_t digits = algorithm.hexDigits();
    const std::size_t end = at + digits;
    if (text.size() < end || !std::all_of(text.begin() + at, text.begin() + end, IsHexDigit) ||
        (end < text.size() && IsHexDigit(text[end])))
        return false;
    entry.digest = *DigestFromHex(text.substr(at, digits), algorithm);
    return true;
}

// The tagged form after its algorithm, "(NAME) = DIGEST" (sha256sum --tag); the name is what lies between
// the first '(' and the ')' before the digest, so it may hold parentheses itself.
std::optional<ChecksumFileError::Kind> ParseTagged(std::string_view text, const DigestAlgorithm& algorithm,
                                                   std::string_view& name, ChecksumEntry& entry)
{
    using Kind = ChecksumFileError::Kind;
    const std::size_t digits = algorithm.hexDigits();
    if (text.size() < digits || !DigestAt(text, text.size() - digits, algorithm, entry) ||
        (text.size() > digits && IsHexDigit(text[text.size() - digits - 1])))
        return Kind::BadDigest;
    std::size_t close = text.size() - digits;
    while (close > 0 && IsBlank(text[close - 1]))
        --close;
    if (close == 0 || text[close - 1] != '=')
        return Kind::NoSeparator;
    --close;
    while (close > 0 && IsBlank(text[close - 1]))
        --close;
    if (close < 2 || text[close - 1] != ')')
        return Kind::NoSeparator;
    name = text.substr(1, close - 2);
    return std::nullopt;
}

// The GNU form after its digest: a blank, then ' ' (text) or '*' (binary) when either is there, then the name.
std::optional<ChecksumFileError::Kind> ParseUntagged(std::string_view text, std::string_view& name,
                                                     ChecksumEntry& entry)
{
    using Kind = ChecksumFileError::Kind;
    if (text.empty() || !IsBlank(text[0]))
        return Kind::NoSeparator;
    std::size_t at = 1;
    if (at < text.size() && (text[at] == ' ' || text[at] == '*')) {
        entry.binaryMarker = text[at] == '*';
        ++at;
    }
    name = text.substr(at);
    return std::nullopt;
}

// One line (or record) of `algorithm`'s digests without its end. Fills `entry` or says what is wrong with
// the line. `zeroEnded` records (sha256sum -z) hold their names raw: no escapes.
std::optional<ChecksumFileError::Kind> ParseLine(std::string_view text, bool zeroEnded,
                                                 const DigestAlgorithm& algorithm, ChecksumEntry& entry)
{
    using Kind = ChecksumFileError::Kind;
    const std::string_view tag = algorithm.tag;
    if (text.find('\0') != std::string_view::npos)
        return Kind::NulByte;
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    const bool escaped = !zeroEnded && i < text.size() && text[i] == '\\';
    if (escaped)
        ++i;
    std::string_view name;
    std::optional<Kind> fault;
    if (text.substr(i, tag.size()) == tag) {
        i += tag.size();
        if (i < text.size() && text[i] == ' ')
            ++i;
        if (i == text.size() || text[i] != '(')
            return Kind::BadDigest;
        fault = ParseTagged(text.substr(i), algorithm, name, entry);
    } else if (!DigestAt(text, i, algorithm, entry)) {
        return Kind::BadDigest;
    } else {
        fault = ParseUntagged(text.substr(i + algorithm.hexDigits()), name, entry);
    }
    if (fault)
        return fault;
    while (name.starts_with("./")) // the folder itself: sha256sum ./r.001 writes it
        name.remove_prefix(2);
    if (name.empty())
        return Kind::NoName;
    if (!escaped) {
        entry.name = name;
        return std::nullopt;
    }
    std::optional<std::string> unescaped = Unescape(name);
    if (!unescaped)
        return Kind::BadEscape;
    entry.name = std::move(*unescaped);
    return std::nullopt;
}

// What ends a file's records: NUL when the first record ends in one (sha256sum -z), else LF. (A NUL-ended
// file whose first name holds a LF reads as lines, and is then refused for the NUL in its second line.)
char RecordEnd(std::string_view text)
{
    const std::size_t end = text.find_first_of(std::string_view("\n\0", 2));
    return end != std::string_view::npos && text[end] == '\0' ? '\0' : '\n';
}

// A record without its end: a line loses one CR before its LF; a NUL-ended record keeps every byte.
std::string_view RecordText(std::string_view record, char end)
{
    if (end == '\n' && !record.empty() && record.back() == '\r')
        record.remove_suffix(1);
    return record;
}

} // namespace

bool ChecksumNameNeedsEscape(std::string_view name)
{
    return name.find_first_of("\\\n\r") != std::string_view::npos;
}

std::string ChecksumLine(const Digest& digest, std::string_view name)
{
    const bool escape = ChecksumNameNeedsEscape(name);
    std::string line;
    line.reserve(2 * digest.size() + name.size() + 4);
    if (escape)
        line += '\\';
    line += ToHex(digest);
    line += "  ";
    if (!escape) {
        line += name;
    } else {
        for (const char c : name) {
            switch (c) {
            case '\\':
                line += "\\\\";
                break;
            case '\n':
                line += "\\n";
                break;
            case '\r':
                line += "\\r";
                break;
            default:
                line += c;
            }
        }
    }
    line += '\n';
    return line;
}

std::size_t LongestChecksumLine(const DigestAlgorithm& algorithm)
{
    constexpr std::size_t kLongestName = 2 * 255; // every byte escaped
    return 1 + algorithm.tag.size() + 2 + 2 + kLongestName + 4 + algorithm.hexDigits() + 2;
}

std::optional<ChecksumFileError>
ScanChecksumFile(int fd, const DigestAlgorithm& algorithm, std::uint64_t mostLines,
                 const std::function<std::optional<ChecksumFileError>(const ChecksumEntry&)>& visit)
{
    using Kind = ChecksumFileError::Kind;
    const std::size_t longestLine = LongestChecksumLine(algorithm);
    constexpr std::size_t kChunk = std::size_t{1} << 16;
    std::string buffer;       // read and not yet parsed from `start` on
    std::size_t start = 0;    // where the next line begins in the buffer
    std::uint64_t offset = 0; // of the next chunk in the file
    std::uint64_t lineNumber = 0;
    std::uint64_t checksumLines = 0;
    bool atEnd = false;
    std::optional<char> recordEnd; // known once the first record's end, or the file's, is seen
    for (;;) {
        if (!recordEnd && (atEnd || buffer.find_first_of(std::string_view("\n\0", 2)) != std::string::npos))
            recordEnd = RecordEnd(buffer);
        std::size_t end = recordEnd ? buffer.find(*recordEnd, start) : std::string::npos;
        if (end == std::string::npos && !atEnd) {
            if (buffer.size() - start >= longestLine) // no line end where the longest line has one
                return LineError(Kind::LineTooLong, lineNumber + 1);
            buffer.erase(0, start);
            start = 0;
            const std::size_t have = buffer.size();
            buffer.resize(have + kChunk);
            const platform::Moved got = platform::ReadAt(fd, buffer.data() + have, kChunk, offset);
            buffer.resize(have + got.bytes);
            if (got.error != 0)
                return ChecksumFileError{Kind::CannotRead, 0, 0, got.error};
            offset += got.bytes;
            atEnd = got.bytes == 0;
            continue;
        }
        if (end == std::string::npos) {
            if (start >= buffer.size())
                break;
            end = buffer.size(); // the last line, without its end
        }
        if (++lineNumber > mostLines)
            return LineError(Kind::TooManyLines, lineNumber);
        if (end - start + 1 > longestLine) // its line end counted
            return LineError(Kind::LineTooLong, lineNumber);
        const std::string_view line = RecordText(std::string_view(buffer.data() + start, end - start), *recordEnd);
        start = end + 1;
        if (line.empty() || line.front() == '#')
            continue;
        ChecksumEntry entry;
        entry.line = lineNumber;
        if (const std::optional<Kind> fault = ParseLine(line, *recordEnd == '\0', algorithm, entry))
            return LineError(*fault, lineNumber);
        ++checksumLines;
        if (std::optional<ChecksumFileError> refused = visit(entry))
            return refused;
    }
    if (checksumLines == 0)
        return LineError(Kind::NoLines, 0);
    return std::nullopt;
}

std::uint64_t ChecksumFileLineLimit(std::int64_t pieceCount)
{
    constexpr std::uint64_t kRoomForComments = 4096;
    return static_cast<std::uint64_t>(std::max<std::int64_t>(pieceCount, 0)) + 1 + kRoomForComments;
}

} // namespace pelk
