#include "engine/set/set_discovery.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "engine/set/ascii_case.h"
#include "platform/file_system.h"
#include "platform/folder.h"
#include "engine/set/split_path.h"
#include "engine/set/split_set_files.h"

namespace pelk {
namespace {

constexpr std::size_t kFewestDigits = 2;
constexpr std::size_t kMostDigits = 6;

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

NamedSet FromInfoFile(const std::string& path)
{
    NamedSet set;
    const InfoFileContent info = ReadInfoFile(path);
    if (info.result == InfoFileContent::Result::NotInfoFile) {
        set.problem = MessageId::IDS_NOTINFOFILE;
        return set;
    }
    if (info.result == InfoFileContent::Result::CannotOpen && !platform::LookUp(path)) {
        set.problem = MessageId::IDS_NOFILE;
        return set;
    }
    // An info file that cannot be read otherwise leaves nothing to join; the join says why.
    set.infoPath = path;
    set.folder = FolderOf(path);
    set.pieceBase = SplitPath(path).name;
    set.targetName = info.sourceName;
    set.pieceCount = info.pieceCount;
    return set;
}

// The number `digits` is written in, when it is a piece number written as the layout writes it.
std::optional<std::int64_t> PieceNumber(std::string_view digits, std::size_t fewestDigits)
{
    std::int64_t n = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (error != std::errc{} || end != digits.data() + digits.size() || digits.size() < fewestDigits ||
        (digits.size() > fewestDigits && digits.front() == '0'))
        return std::nullopt;
    return n;
}

NamedSet Problem(MessageId id, std::string insert = {})
{
    NamedSet set;
    set.problem = id;
    set.problemInsert = std::move(insert);
    return set;
}

// The set of another tool that the piece `name` (base.DIGITS) in `folder` begins: one listing of the
// folder instead of a look-up per piece.
NamedSet FromFirstPiece(const std::string& path, const std::string& base, std::string_view digits)
{
    NamedSet set;
    set.infoPath = path;
    set.folder = FolderOf(path);
    set.pieceBase = base;
    set.targetName = base;
    set.layout.digits = static_cast<int>(digits.size());
    set.layout.lastMayBeLonger = true;
    const std::int64_t named = *PieceNumber(digits, digits.size());

    const platform::Folder folder = platform::Folder::Open(set.folder);
    std::vector<std::int64_t> numbers;
    const std::string prefix = base + ".";
    const bool listed = folder.isOpen() && folder.list([&](std::string_view entry) {
        if (entry.starts_with(prefix)) {
            if (const std::optional<std::int64_t> n = PieceNumber(entry.substr(prefix.size()), digits.size()))
                numbers.push_back(*n);
        }
    });
    std::sort(numbers.begin(), numbers.end());
    if (!listed || !std::binary_search(numbers.begin(), numbers.end(), named))
        return Problem(MessageId::IDS_NOFILE);
    set.layout.firstNumber = numbers.front();
    if (named != numbers.front())
        return Problem(MessageId::IDS_NOTFIRSTPIECE, PieceName(base, set.layout, 1));
    if (named > 1) { // sets begin at 0 or 1: the piece before this one is missing
        set.layout.firstNumber = 1;
        return Problem(MessageId::IDS_MISSINGPIECE, PieceName(base, set.layout, 1));
    }
    std::size_t count = 1;
    while (count < numbers.size() && numbers[count] == numbers.front() + static_cast<std::int64_t>(count))
        ++count;
    if (count < numbers.size())
        return Problem(MessageId::IDS_MISSINGPIECE, PieceName(base, set.layout, static_cast<std::int64_t>(count) + 1));
    if (count > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return Problem(MessageId::IDS_TOOMANYPIECES);
    set.pieceCount = static_cast<std::int32_t>(count);
    return set;
}

} // namespace

NamedSet MakeOutSet(const std::string& path)
{
    if (HasInfoFileExtension(path))
        return FromInfoFile(path);
    const std::string name = NameOf(path);
    const std::size_t dot = name.rfind('.');
    const std::string_view digits = dot == std::string::npos ? std::string_view() : std::string_view(name).substr(dot + 1);
    if (dot == std::string::npos || dot == 0 || digits.size() < kFewestDigits || digits.size() > kMostDigits ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return Problem(MessageId::IDS_NOTINFOFILE);
    const std::string base = name.substr(0, dot);
    const std::string folder = FolderOf(path);
    const std::string beside = (folder == "." && path.find('/') == std::string::npos ? "" : folder + "/");
    if (const std::string info = beside + InfoFileName(base); digits == "001" && platform::LookUp(info))
        return FromInfoFile(info);
    return FromFirstPiece(path, base, digits);
}

} // namespace pelk
