#include "engine/checksums/checksum_file.h"

#include <algorithm>
#include <cerrno>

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

// One line without its end. Fills `entry` or says what is wrong with the line.
std::optional<ChecksumFileError::Kind> ParseLine(std::string_view text, ChecksumEntry& entry)
{
    using Kind = ChecksumFileError::Kind;
    if (text.find('\0') != std::string_view::npos)
        return Kind::NulByte;
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    const bool escaped = i < text.size() && text[i] == '\\';
    if (escaped)
        ++i;
    const std::size_t digestEnd = i + kHexDigits;
    if (text.size() < digestEnd || !std::all_of(text.begin() + i, text.begin() + digestEnd, IsHexDigit) ||
        (digestEnd < text.size() && IsHexDigit(text[digestEnd])))
        return Kind::BadDigest;
    entry.digest = *DigestFromHex(text.substr(i, kHexDigits));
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

std::optional<ChecksumFileError> ScanChecksumFile(
    int fd, std::uint64_t mostLines, const std::function<std::optional<ChecksumFileError>(const ChecksumEntry&)>& visit)
{
    using Kind = ChecksumFileError::Kind;
    constexpr std::size_t kChunk = std::size_t{1} << 16;
    std::string buffer;       // read and not yet parsed from `start` on
    std::size_t start = 0;    // where the next line begins in the buffer
    std::uint64_t offset = 0; // of the next chunk in the file
    std::uint64_t lineNumber = 0;
    std::uint64_t checksumLines = 0;
    bool atEnd = false;
    for (;;) {
        std::size_t end = buffer.find('\n', start);
        if (end == std::string::npos && !atEnd) {
            if (buffer.size() - start >= kLongestChecksumLine) // no line end where the longest line has one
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
        if (end - start + 1 > kLongestChecksumLine) // its line end counted
            return LineError(Kind::LineTooLong, lineNumber);
        std::string_view line(buffer.data() + start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        ChecksumEntry entry;
        entry.line = lineNumber;
        if (const std::optional<Kind> fault = ParseLine(line, entry))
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
