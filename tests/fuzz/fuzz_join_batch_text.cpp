// JoinBatchText read back as the command interpreter would read it: every line ends in CR LF and fits the
// interpreter's limit, each piece is named once and in order, every line writes the source name, and a line
// ends early only where the next piece would not have fitted.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "engine/set/split_set_files.h"
#include "fuzz_check.h"

namespace {

constexpr std::size_t kCommandLineLimit = 8191;
constexpr std::string_view kCommand = "copy /b ";
constexpr std::string_view kLineEnd = "\r\n";
// The longest names a division hands over: a base name is one part of a path, a source name two.
constexpr std::size_t kBaseNameLimit = 255;
constexpr std::size_t kSourceNameLimit = 510;
// Enough pieces for numbers past 999 and, at any name length, several lines; more would only make each
// input slower to check.
constexpr std::int32_t kMostPieces = 4096;
constexpr std::size_t kMostPieceBytes = 64 * 1024;

struct QuotedName {
    std::string name;       // as the interpreter reads it
    std::size_t length = 0; // as it stands in the line, quotes included
};

// Takes a quoted name off the front of `line`; inside the quotes "%%" stands for one percent sign and a
// lone one may not appear.
QuotedName TakeQuoted(std::string_view& line)
{
    FUZZ_CHECK(!line.empty() && line.front() == '"');
    const std::size_t close = line.find('"', 1);
    FUZZ_CHECK(close != std::string_view::npos);
    QuotedName quoted;
    for (std::size_t i = 1; i < close; ++i) {
        quoted.name += line[i];
        if (line[i] == '%') {
            FUZZ_CHECK(i + 1 < close && line[i + 1] == '%');
            ++i;
        }
    }
    quoted.length = close + 1;
    line.remove_prefix(close + 1);
    return quoted;
}

std::string PieceName(std::string_view baseName, std::int32_t n)
{
    char number[16];
    std::snprintf(number, sizeof number, ".%03d", static_cast<int>(n));
    return std::string(baseName) + number;
}

std::vector<std::string_view> Lines(std::string_view text)
{
    FUZZ_CHECK(text.size() >= kLineEnd.size() && text.substr(text.size() - kLineEnd.size()) == kLineEnd);
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find(kLineEnd);
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + kLineEnd.size());
    }
    return lines;
}

void CheckBatch(std::string_view text, std::string_view baseName, std::string_view sourceName, std::int32_t pieceCount)
{
    std::vector<std::string> pieces;
    std::size_t previousLineLength = 0;
    std::vector<std::string_view> lines = Lines(text);
    // Names beyond ASCII are read in UTF-8, which the first line switches the interpreter to.
    const auto ascii = [](std::string_view name) {
        return std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    };
    const bool codePageLine = !lines.empty() && lines.front() == pelk::kUtf8CodePageLine;
    FUZZ_CHECK(codePageLine == !(ascii(baseName) && ascii(sourceName)));
    if (codePageLine)
        lines.erase(lines.begin());
    for (std::size_t l = 0; l < lines.size(); ++l) {
        std::string_view line = lines[l];
        FUZZ_CHECK(line.size() <= kCommandLineLimit);
        FUZZ_CHECK(line.find_first_of("\r\n") == std::string_view::npos);
        const std::size_t lineLength = line.size();
        FUZZ_CHECK(line.substr(0, kCommand.size()) == kCommand);
        line.remove_prefix(kCommand.size());

        // A later line starts from the target the earlier ones built; the first never does.
        if (l > 0) {
            FUZZ_CHECK(TakeQuoted(line).name == sourceName);
            FUZZ_CHECK(!line.empty() && line.front() == '+');
            line.remove_prefix(1);
        }
        const QuotedName firstPiece = TakeQuoted(line);
        pieces.push_back(firstPiece.name);
        // The previous line ended only because this piece would have taken it past the limit.
        if (l > 0)
            FUZZ_CHECK(previousLineLength + 1 + firstPiece.length > kCommandLineLimit);
        while (!line.empty() && line.front() == '+') {
            line.remove_prefix(1);
            pieces.push_back(TakeQuoted(line).name);
        }
        FUZZ_CHECK(!line.empty() && line.front() == ' ');
        line.remove_prefix(1);
        FUZZ_CHECK(TakeQuoted(line).name == sourceName);
        FUZZ_CHECK(line.empty());
        previousLineLength = lineLength;
    }

    FUZZ_CHECK(pieces.size() == static_cast<std::size_t>(pieceCount));
    for (std::int32_t n = 1; n <= pieceCount; ++n)
        FUZZ_CHECK(pieces[static_cast<std::size_t>(n - 1)] == PieceName(baseName, n));
}

} // namespace

// Input: two bytes of piece count, then the base name, a NUL and the source name.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return -1;
    const std::string_view names(reinterpret_cast<const char*>(data) + 2, size - 2);
    const std::size_t nul = names.find('\0');
    if (nul == std::string_view::npos)
        return -1;
    const std::string_view baseName = names.substr(0, nul);
    const std::string_view sourceName = names.substr(nul + 1);
    // A division writes no batch file for such names.
    if (baseName.size() > kBaseNameLimit || sourceName.size() > kSourceNameLimit || pelk::BreaksJoinBatch(baseName) ||
        pelk::BreaksJoinBatch(sourceName))
        return -1;
    const auto mostPieces = std::min(kMostPieces, static_cast<std::int32_t>(kMostPieceBytes / (baseName.size() + 8)));
    const std::int32_t pieceCount = 1 + (data[0] | data[1] << 8) % mostPieces;

    CheckBatch(pelk::JoinBatchText(baseName, sourceName, pieceCount), baseName, sourceName, pieceCount);
    return 0;
}
