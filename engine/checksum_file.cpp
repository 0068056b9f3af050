/*
 * Reads and writes lists of SHA-256 digests with file names, in the line format of sha256sum.
 * ReadChecksumFile loads a whole file within a size limit and passes its text to
 * ParseChecksumText, which cuts it into lines, has ParseLine check each one and builds a
 * ChecksumList for lookup by name. The first fault ends the parse and is reported with its kind
 * and, where one applies, its line number. ChecksumLine goes the other way and escapes names so
 * that ParseLine can restore them.
 */
#include "checksum_file.h"

#include <algorithm>
#include <cerrno>
#include <limits>

#include "platform/descriptor.h"

namespace pelk {
namespace {

constexpr std::size_t kHexDigits = 64;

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
        // Steps onto the character after the backslash; a backslash that ends the name has none
        // and makes the name invalid.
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

// For faults that concern one line: the zeros stand for the earlier conflicting line and the
// system error, which only other faults fill.
ChecksumFileError LineError(ChecksumFileError::Kind kind, std::size_t line)
{
    return {kind, line, 0, 0};
}

// One line without its end. Fills `entry` or says what is wrong with the line.
std::optional<ChecksumFileError::Kind> ParseLine(std::string_view text, ChecksumEntry& entry)
{
    using Kind = ChecksumFileError::Kind;
    if (text.find('\0') != std::string_view::npos)
        return Kind::NulByte;
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    // A backslash before the digest marks the name as escaped. Without it, backslashes in the name
    // are taken literally.
    const bool escaped = i < text.size() && text[i] == '\\';
    if (escaped)
        ++i;
    const std::size_t digestEnd = i + kHexDigits;
    // A 65th hexadecimal digit is refused, so a longer digest is not mistaken for a shorter one
    // followed by a bad separator.
    if (text.size() < digestEnd || !std::all_of(text.begin() + i, text.begin() + digestEnd, IsHexDigit) ||
        (digestEnd < text.size() && IsHexDigit(text[digestEnd])))
        return Kind::BadDigest;
    entry.digest = *DigestFromHex(text.substr(i, kHexDigits));
    // The first separator may be a space or a tab, but the second must be a space or '*'. Further
    // blanks belong to the name.
    if (text.size() < digestEnd + 2 || !IsBlank(text[digestEnd]) ||
        (text[digestEnd + 1] != ' ' && text[digestEnd + 1] != '*'))
        return Kind::NoSeparator;
    entry.binaryMarker = text[digestEnd + 1] == '*';
    const std::string_view name = text.substr(digestEnd + 2);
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

} // namespace

bool ChecksumNameNeedsEscape(std::string_view name)
{
    return name.find_first_of("\\\n\r") != std::string_view::npos;
}

std::string ChecksumLine(const Sha256Digest& digest, std::string_view name)
{
    const bool escape = ChecksumNameNeedsEscape(name);
    std::string line;
    // The 4 covers the leading backslash, two spaces and the line feed. Escaped characters can
    // still make the string grow.
    line.reserve(kHexDigits + name.size() + 4);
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

ChecksumList::ChecksumList(std::vector<ChecksumEntry> entries) : m_entries(std::move(entries))
{
    m_byName.reserve(m_entries.size());
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        m_byName.try_emplace(m_entries[i].name, i);
}

const ChecksumEntry* ChecksumList::find(std::string_view name) const
{
    const auto found = m_byName.find(name);
    return found == m_byName.end() ? nullptr : &m_entries[found->second];
}

ChecksumParse ParseChecksumText(std::string_view text)
{
    using Kind = ChecksumFileError::Kind;
    ChecksumParse parse;
    std::vector<ChecksumEntry> entries;
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Only a '#' in the first column starts a comment. A line of blanks alone is not empty
        // here and fails in ParseLine as a bad digest.
        if (line.empty() || line.front() == '#')
            continue;
        ChecksumEntry entry;
        entry.line = lineNumber;
        if (const std::optional<Kind> fault = ParseLine(line, entry)) {
            parse.error = LineError(*fault, lineNumber);
            return parse;
        }
        entries.push_back(std::move(entry));
    }
    if (entries.empty()) {
        parse.error = LineError(Kind::NoLines, 0);
        return parse;
    }
    // The list is built before the conflict check because the check looks names up through it. On
    // a conflict the result therefore carries both the list and an error.
    parse.list = ChecksumList(std::move(entries));
    for (const ChecksumEntry& entry : parse.list.entries()) {
        const ChecksumEntry* first = parse.list.find(entry.name);
        if (first->digest != entry.digest) {
            parse.error = ChecksumFileError{Kind::ConflictingLine, entry.line, first->line, 0};
            return parse;
        }
    }
    return parse;
}

ChecksumParse ReadChecksumFile(int fd, std::size_t sizeLimit)
{
    ChecksumParse parse;
    std::string text;
    // One byte past the limit tells a file of exactly the limit from a longer one.
    const std::size_t want = sizeLimit == std::numeric_limits<std::size_t>::max() ? sizeLimit : sizeLimit + 1;
    std::size_t chunk = std::min<std::size_t>(want, std::size_t{1} << 16);
    for (;;) {
        const std::size_t have = text.size();
        text.resize(have + chunk);
        const std::ptrdiff_t got = platform::ReadAt(fd, text.data() + have, chunk, have);
        if (got < 0) {
            parse.error = ChecksumFileError{ChecksumFileError::Kind::CannotRead, 0, 0, errno};
            return parse;
        }
        text.resize(have + static_cast<std::size_t>(got));
        if (text.size() > sizeLimit) {
            parse.error = ChecksumFileError{ChecksumFileError::Kind::TooLarge, 0, 0, 0};
            return parse;
        }
        // Only a read of zero bytes means the end; a short read just leads to another one.
        if (got == 0)
            break;
        // The chunk grows with the text but stops at one byte past the limit. With a limit of
        // 100000, a full first read of 65536 is followed by one of at most 34465.
        chunk = std::min(want - text.size(), std::max(chunk, text.size()));
    }
    return ParseChecksumText(text);
}

std::size_t ChecksumFileSizeLimit(std::int64_t pieceCount)
{
    // A backslash, the digest, two blanks, a 255-byte name with every byte escaped, CR LF.
    constexpr std::size_t kLongestLine = 1 + kHexDigits + 2 + 2 * 255 + 2;
    constexpr std::size_t kRoomForComments = std::size_t{1} << 16;
    constexpr std::int64_t kMostLines = (std::int64_t{1} << 40) / kLongestLine; // beyond any set's count
    const std::int64_t lines = std::clamp<std::int64_t>(pieceCount, 0, kMostLines) + 1;
    // The longest line is 579 bytes, so 10 pieces allow 11 * 579 + 65536 = 71905 bytes. The clamp
    // turns a negative count into 0 and keeps the product near 2^40 at most.
    return static_cast<std::size_t>(lines) * kLongestLine + kRoomForComments;
}

} // namespace pelk
