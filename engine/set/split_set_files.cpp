#include "engine/set/split_set_files.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "platform/file_system.h"
#include "engine/set/split_path.h"

namespace pelk {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
// The longest line the Windows command interpreter accepts.
constexpr std::size_t kCommandLineLimit = 8191;

// A name as the command interpreter reads it: in double quotes, each percent sign doubled.
std::string QuotedForBatch(std::string_view name)
{
    std::string quoted = "\"";
    for (char c : name) {
        quoted += c;
        if (c == '%')
            quoted += '%';
    }
    quoted += '"';
    return quoted;
}

// Line-by-line text reading as a Windows text-mode stream does it.
class TextModeReader {
public:
    explicit TextModeReader(platform::File& file) : m_file(file) {}

    // Like fgets with room for `limit` bytes: at most limit - 1 bytes, up to and including a line feed.
    // Empty when the file ends before a single byte.
    std::optional<std::string> readLine(std::size_t limit)
    {
        std::string line;
        while (line.size() + 1 < limit) {
            const int c = get();
            if (c < 0)
                break;
            line += static_cast<char>(c);
            if (c == '\n')
                break;
        }
        if (line.empty())
            return std::nullopt;
        return line;
    }

private:
    int get()
    {
        int c = getRaw();
        if (c == 0x1A)
            m_ended = true;
        if (m_ended)
            return -1;
        if (c == '\r' && peekRaw() == '\n')
            c = getRaw();
        return c;
    }

    int peekRaw()
    {
        if (m_next == m_filled && !fill())
            return -1;
        return static_cast<unsigned char>(m_buffer[m_next]);
    }

    int getRaw()
    {
        const int c = peekRaw();
        if (c >= 0)
            ++m_next;
        return c;
    }

    bool fill()
    {
        if (m_ended)
            return false;
        m_filled = m_file.readFully(m_buffer, sizeof m_buffer).bytes;
        m_next = 0;
        if (m_filled == 0)
            m_ended = true;
        return m_filled > 0;
    }

    platform::File& m_file;
    char m_buffer[512];
    std::size_t m_next = 0;
    std::size_t m_filled = 0;
    bool m_ended = false;
};

constexpr std::size_t kLineRoom = 255;

bool IsCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

std::string MakePieceName(std::string_view baseName, std::int64_t n)
{
    char number[24];
    std::snprintf(number, sizeof number, ".%03lld", static_cast<long long>(n));
    return std::string(baseName) + number;
}

std::string InfoFileName(std::string_view baseName)
{
    return std::string(baseName) + ".PLK";
}

std::string JoinBatchName(std::string_view baseName)
{
    return std::string(baseName) + ".BAT";
}

std::string ChecksumFileName(std::string_view baseName, const DigestAlgorithm& algorithm)
{
    return std::string(baseName) + std::string(algorithm.extension);
}

bool IsChecksumFileName(std::string_view name, std::string_view baseName)
{
    const auto named = [&](const DigestAlgorithm* algorithm) { return name == ChecksumFileName(baseName, *algorithm); };
    return std::ranges::any_of(DigestAlgorithms(), named);
}

bool BreaksInfoFile(std::string_view sourceName)
{
    // A line break would split line 1, and 0x1A ends the file for a text-mode reader.
    return sourceName.find_first_of(std::string_view("\r\n\x1A", 3)) != std::string_view::npos;
}

namespace {

bool IsAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Whether `text` is UTF-8 as the interpreter decodes it: shortest forms only, no surrogates, nothing past
// U+10FFFF.
bool IsUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
        if (length == 0 || i + length > text.size())
            return false;
        std::uint32_t point = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            point = point << 6 | (next & 0x3F);
        }
        constexpr std::uint32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < kShortest[length] || (point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF)
            return false;
        i += length;
    }
    return true;
}

} // namespace

bool BreaksJoinBatch(std::string_view fileName)
{
    for (char c : fileName) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos)
            return true;
    }
    return !IsUtf8(fileName); // the batch file's names are read in UTF-8
}

std::string InfoFileText(std::string_view sourcePath, std::int32_t pieceCount)
{
    std::string content = SplitPath(sourcePath).nameWithExtension();
    content += kLineEnd;
    content += std::to_string(pieceCount);
    content += kLineEnd;
    return content;
}

std::string JoinBatchText(std::string_view baseName, std::string_view sourceName, std::int32_t pieceCount)
{
    const std::string command = "copy /b ";
    const std::string target = QuotedForBatch(sourceName);
    const std::string tail = " " + target;
    std::string text;
    // The interpreter reads each line in the console's code page as it comes to it: after this one, UTF-8.
    if (!IsAscii(baseName) || !IsAscii(sourceName)) {
        text += kUtf8CodePageLine;
        text += kLineEnd;
    }
    std::string line = command;
    std::int32_t piecesInLine = 0;
    for (std::int32_t n = 1; n <= pieceCount; ++n) {
        const std::string piece = QuotedForBatch(MakePieceName(baseName, n));
        if (piecesInLine > 0 && line.size() + 1 + piece.size() + tail.size() > kCommandLineLimit) {
            text += line + tail;
            text += kLineEnd;
            // "copy /b target+more target" appends to what the earlier lines built.
            line = command + target;
            piecesInLine = 0;
        }
        if (line != command)
            line += '+';
        line += piece;
        ++piecesInLine;
    }
    text += line + tail;
    text += kLineEnd;
    return text;
}

std::uint32_t ParseUnsigned32(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsCSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    constexpr std::uint64_t kMax = 0xFFFFFFFFu;
    std::uint64_t value = 0;
    bool overflow = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
        if (value > kMax) {
            overflow = true;
            value = kMax;
        }
    }
    if (overflow)
        return static_cast<std::uint32_t>(kMax);
    const auto result = static_cast<std::uint32_t>(value);
    return negative ? static_cast<std::uint32_t>(0u - result) : result;
}

InfoFileContent ReadOpenInfoFile(platform::File file)
{
    InfoFileContent content;
    const std::optional<platform::FileInfo> opened = file.isOpen() ? file.status() : std::nullopt;
    // A folder, FIFO or device under the name holds no info file.
    if (!opened || !opened->isRegular) {
        content.result = InfoFileContent::Result::CannotOpen;
        return content;
    }
    content.result = InfoFileContent::Result::Read;
    TextModeReader reader(file);
    if (std::optional<std::string> line = reader.readLine(kLineRoom)) {
        line->pop_back(); // the line feed, or whatever byte the room ended with
        content.sourceName = SplitPath(*line).nameWithExtension();
    }
    if (std::optional<std::string> line = reader.readLine(kLineRoom))
        content.pieceCount = static_cast<std::int32_t>(ParseUnsigned32(*line));
    return content;
}

InfoFileContent ReadInfoFile(const std::string& infoPath)
{
    if (!HasInfoFileExtension(infoPath))
        return {InfoFileContent::Result::NotInfoFile, {}, 0};
    return ReadOpenInfoFile(platform::File::OpenForReading(infoPath));
}

InfoFileContent ReadInfoFile(const platform::Folder& folder, const std::string& name)
{
    if (!HasInfoFileExtension(name))
        return {InfoFileContent::Result::NotInfoFile, {}, 0};
    return ReadOpenInfoFile(folder.openForReading(name));
}

} // namespace pelk
