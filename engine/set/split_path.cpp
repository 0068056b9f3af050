#include "engine/set/split_path.h"

#include "engine/set/ascii_case.h"
#include "platform/names.h"

namespace pelk {
namespace {

constexpr std::size_t kPartLimit = 255;

bool IsShiftJisLeadByte(unsigned char byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

bool IsShiftJisTrailByte(unsigned char byte)
{
    return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

// A lead byte starts a double-byte character only when a trail byte follows it. Anything else stands
// alone: were any byte after a lead byte taken as its trail, "dl\x81/x" would hide its slash.
bool StartsDoubleByteCharacter(std::string_view path, std::size_t i)
{
    return i + 1 < path.size() && IsShiftJisLeadByte(static_cast<unsigned char>(path[i])) &&
           IsShiftJisTrailByte(static_cast<unsigned char>(path[i + 1]));
}

std::string Cut(std::string_view part)
{
    return std::string(part.substr(0, kPartLimit));
}

} // namespace

CodeSet ProcessCodeSet()
{
    const std::string codeset = platform::NamesCodeSet();
    for (std::string_view name : {"SHIFT_JIS", "SHIFT-JIS", "SJIS", "CP932", "WINDOWS-31J", "MS_KANJI"}) {
        if (EqualsIgnoringAsciiCase(codeset, name))
            return CodeSet::ShiftJis;
    }
    return CodeSet::SingleByte;
}

PathParts SplitPath(std::string_view path, CodeSet codeSet)
{
    PathParts parts;
    std::size_t start = 0;
    if (path.size() >= 2 && path[1] == ':') {
        parts.drive = std::string(path.substr(0, 2));
        start = 2;
    }

    // One scan for the last separator and the last dot, stepping over a double-byte character whole.
    std::size_t folderEnd = start; // one past the last separator
    std::size_t lastDot = std::string_view::npos;
    for (std::size_t i = start; i < path.size(); ++i) {
        if (codeSet == CodeSet::ShiftJis && StartsDoubleByteCharacter(path, i)) {
            ++i;
            continue;
        }
        const char byte = path[i];
        if (byte == '/' || byte == '\\') {
            folderEnd = i + 1;
            lastDot = std::string_view::npos;
        } else if (byte == '.') {
            lastDot = i;
        }
    }

    parts.folder = Cut(path.substr(start, folderEnd - start));
    if (lastDot == std::string_view::npos) {
        parts.name = Cut(path.substr(folderEnd));
    } else {
        parts.name = Cut(path.substr(folderEnd, lastDot - folderEnd));
        parts.extension = Cut(path.substr(lastDot));
    }
    return parts;
}

PathParts SplitPath(std::string_view path)
{
    return SplitPath(path, ProcessCodeSet());
}

bool EntryNameHoldsBackslash(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return path.find('\\', slash == std::string_view::npos ? 0 : slash + 1) != std::string_view::npos;
}

bool HasInfoFileExtension(std::string_view path)
{
    return EqualsIgnoringAsciiCase(SplitPath(path).extension, ".plk");
}

bool IsUsableEntryName(std::string_view name)
{
    // Empty names no entry; "." and ".." name the folder itself and the one above it.
    if (name.empty() || name == "." || name == "..")
        return false;
    // A slash would reach into another folder; the system reads a name only up to its first NUL, so the
    // file made would not be the one named.
    return name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

} // namespace pelk
