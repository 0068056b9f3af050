// SplitPath in both code sets against the rules its parts follow.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/set/split_path.h"
#include "fuzz_check.h"

namespace {

using pelk::CodeSet;
using pelk::PathParts;

constexpr std::size_t kPartLimit = 255;
constexpr auto npos = std::string_view::npos;

bool IsLeadRangeByte(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// A backslash inside a name or extension can only be the trail byte of a Shift_JIS character.
void CheckBackslashes(std::string_view part, CodeSet codeSet)
{
    for (std::size_t i = part.find('\\'); i != npos; i = part.find('\\', i + 1))
        FUZZ_CHECK(codeSet == CodeSet::ShiftJis && i > 0 && IsLeadRangeByte(part[i - 1]));
}

void CheckParts(std::string_view path, CodeSet codeSet, const PathParts& parts)
{
    const bool hasDrive = path.size() >= 2 && path[1] == ':';
    FUZZ_CHECK(parts.drive == (hasDrive ? path.substr(0, 2) : std::string_view()));

    for (const std::string* part : {&parts.folder, &parts.name, &parts.extension})
        FUZZ_CHECK(part->size() <= kPartLimit);

    // Neither a slash nor a dot is ever a trail byte, so each one always counts as what it is.
    FUZZ_CHECK(parts.name.find('/') == npos && parts.extension.find('/') == npos);
    FUZZ_CHECK(parts.extension.empty() || (parts.extension[0] == '.' && parts.extension.find('.', 1) == npos));
    FUZZ_CHECK(!parts.extension.empty() || parts.name.find('.') == npos);
    CheckBackslashes(parts.name, codeSet);
    CheckBackslashes(parts.extension, codeSet);

    // A part of the limit's length may have been cut; shorter ones are whole and must rebuild the path.
    if (parts.folder.size() < kPartLimit && parts.name.size() < kPartLimit && parts.extension.size() < kPartLimit) {
        FUZZ_CHECK(parts.drive + parts.folder + parts.name + parts.extension == path);
        FUZZ_CHECK(parts.folder.empty() || IsSeparator(parts.folder.back()));
    }
}

bool SameParts(const PathParts& a, const PathParts& b)
{
    return a.drive == b.drive && a.folder == b.folder && a.name == b.name && a.extension == b.extension;
}

// Only a lead byte followed by a backslash (a double-byte character whose trail looks like one) can make
// the two code sets see a path differently.
bool HasBackslashAfterLeadByte(std::string_view path)
{
    for (std::size_t i = 1; i < path.size(); ++i) {
        if (path[i] == '\\' && IsLeadRangeByte(path[i - 1]))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view path(reinterpret_cast<const char*>(data), size);
    const PathParts singleByte = pelk::SplitPath(path, CodeSet::SingleByte);
    const PathParts shiftJis = pelk::SplitPath(path, CodeSet::ShiftJis);
    CheckParts(path, CodeSet::SingleByte, singleByte);
    CheckParts(path, CodeSet::ShiftJis, shiftJis);
    FUZZ_CHECK(HasBackslashAfterLeadByte(path) || SameParts(singleByte, shiftJis));
    return 0;
}
