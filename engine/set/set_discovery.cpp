#include "engine/set/set_discovery.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "engine/set/ascii_case.h"
#include "engine/set/split_path.h"
#include "engine/set/split_set_files.h"
#include "platform/file_system.h"
#include "platform/folder.h"

namespace pelk {
namespace {

constexpr std::size_t kFewestDigits = 2;
constexpr std::size_t kMostDigits = 6;
constexpr std::size_t kMostFixedLetters = 6;
constexpr std::size_t kMostLetters = 12;        // a widening suffix: k z's and 2 + k letters
constexpr int kSplitsWidth = 2;                 // split's suffix width when none is asked for
constexpr std::int64_t kSplitsWideningAt = 650; // aa .. yz; then zaaa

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
    if (info.result == InfoFileContent::Result::CannotOpen) {
        const std::optional<platform::FileInfo> found = platform::LookUp(path);
        if (!found) {
            set.problem = MessageId::IDS_NOFILE;
            return set;
        }
        if (!found->isRegular) { // a FIFO or device would count no pieces: say what it is instead
            set.problem = found->isDirectory ? MessageId::IDS_ISDIRECTORY : MessageId::IDS_NOTREGULAR;
            return set;
        }
    }
    // An info file that cannot be read otherwise leaves nothing to join; the join says why.
    set.infoPath = path;
    set.folder = FolderOf(path);
    set.pieceBase = SplitPath(path).name;
    set.targetName = info.sourceName;
    set.pieceCount = info.pieceCount;
    return set;
}

NamedSet Problem(MessageId id, std::string insert = {})
{
    NamedSet set;
    set.problem = id;
    set.problemInsert = std::move(insert);
    return set;
}

// The set of another tool that the piece `path` (base, then its suffix written after `layout`) begins: one
// listing of the folder instead of a look-up per piece. `layout.firstNumber` is found here.
NamedSet FromFirstPiece(const std::string& path, const std::string& base, std::string_view suffix, SetLayout layout)
{
    NamedSet set;
    set.infoPath = path;
    set.folder = FolderOf(path);
    set.pieceBase = base;
    set.targetName = base;
    const std::int64_t named = *SuffixNumber(suffix, layout);

    const platform::Folder folder = platform::Folder::Open(set.folder);
    std::vector<std::int64_t> numbers;
    const std::string prefix = layout.dotted ? base + "." : base;
    const bool listed = folder.isOpen() && folder.list([&](std::string_view entry) {
        if (entry.starts_with(prefix)) {
            if (const std::optional<std::int64_t> n = SuffixNumber(entry.substr(prefix.size()), layout))
                numbers.push_back(*n);
        }
    });
    std::sort(numbers.begin(), numbers.end());
    if (!listed || !std::binary_search(numbers.begin(), numbers.end(), named))
        return Problem(MessageId::IDS_NOFILE);
    layout.firstNumber = numbers.front();
    if (named != numbers.front())
        return Problem(MessageId::IDS_NOTFIRSTPIECE, PieceName(base, layout, 1));
    if (named > 1) { // sets begin at 0 or 1: the piece before this one is missing
        layout.firstNumber = 1;
        return Problem(MessageId::IDS_MISSINGPIECE, PieceName(base, layout, 1));
    }
    std::size_t count = 1;
    while (count < numbers.size() && numbers[count] == numbers.front() + static_cast<std::int64_t>(count))
        ++count;
    if (count < numbers.size())
        return Problem(MessageId::IDS_MISSINGPIECE, PieceName(base, layout, static_cast<std::int64_t>(count) + 1));
    if (count > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return Problem(MessageId::IDS_TOOMANYPIECES);
    set.layout = layout;
    set.pieceCount = static_cast<std::int32_t>(count);
    set.countedByPieces = true;
    return set;
}

std::string Beside(const std::string& path, std::string_view name)
{
    const std::string folder = FolderOf(path);
    return (folder == "." && path.find('/') == std::string::npos ? "" : folder + "/") + std::string(name);
}

// How `split` named `name` when its last letters are a piece's: the base before them (without the dot that
// ends split's prefix, as in NAME.aa; split's own prefix "x" has none) and their layout. The longest reading
// whose first piece lies beside it wins, so xaa is x's first piece, not xa's, and xzaaa is x's 651st piece;
// a name whose first piece is not there (notes.txt without notes.aaa) is no piece.
struct LetterReading {
    std::string base;
    std::string_view suffix;
    SetLayout layout;
};

std::optional<LetterReading> ReadLetterSuffix(const std::string& path, const std::string& name)
{
    const std::size_t lastOther = name.find_last_not_of("abcdefghijklmnopqrstuvwxyz");
    const std::size_t letters = lastOther == std::string::npos ? name.size() : name.size() - lastOther - 1;
    for (std::size_t width = std::min(letters, kMostLetters); width >= 1; --width) {
        const std::string_view suffix = std::string_view(name).substr(name.size() - width);
        const bool dotted = name.size() > width && name[name.size() - width - 1] == '.';
        const std::string base = name.substr(0, name.size() - width - (dotted ? 1 : 0));
        if (base.empty())
            continue;
        const auto firstThere = [&](const SetLayout& layout, std::int64_t n = 1) {
            return platform::LookUp(Beside(path, PieceName(base, layout, n))).has_value();
        };
        const SetLayout fixed{0, static_cast<int>(width), true, PieceSuffix::Letters, dotted};
        const SetLayout widening{0, kSplitsWidth, true, PieceSuffix::WideningLetters, dotted};
        // Only split's own width widens, and a set of it that has not widened yet is a fixed one.
        const bool widens = SuffixNumber(suffix, widening) && firstThere(widening) &&
                            (width > kSplitsWidth || firstThere(widening, kSplitsWideningAt + 1));
        if (widens)
            return LetterReading{base, suffix, widening};
        if (width <= kMostFixedLetters && firstThere(fixed))
            return LetterReading{base, suffix, fixed};
    }
    return std::nullopt;
}

// `path` under the spelling its folder lists, where that differs from the typed one in letter case only.
// A case-blind file system opens an entry under any spelling, and exFAT through FUSE keeps each spelling's
// inode on its own: a spelling it no longer lists (a set divided again in another letter case) still
// reads the older set's bytes. The set's other names then follow the listed one too.
std::string ListedSpelling(const std::string& path)
{
    const std::string name = NameOf(path);
    const platform::Folder folder = platform::Folder::Open(FolderOf(path));
    std::string listed;
    bool exact = false;
    int blind = 0;
    folder.list([&](std::string_view entry) {
        if (entry == name) {
            exact = true;
        } else if (EqualsIgnoringAsciiCase(entry, name)) {
            listed = entry;
            ++blind;
        }
    });
    // Found under a spelling the folder does not list: the file system ignores case.
    return exact || blind != 1 || !platform::LookUp(path) ? path : Beside(path, listed);
}

} // namespace

NamedSet MakeOutSet(const std::string& typedPath)
{
    if (EntryNameHoldsBackslash(typedPath))
        return Problem(MessageId::IDS_NAMEHOLDSBACKSLASH);
    const std::string path = ListedSpelling(typedPath);
    if (HasInfoFileExtension(path))
        return FromInfoFile(path);
    const std::string name = NameOf(path);
    const std::size_t dot = name.rfind('.');
    const std::string_view digits =
        dot == std::string::npos ? std::string_view() : std::string_view(name).substr(dot + 1);
    if (dot != std::string::npos && dot != 0 && digits.size() >= kFewestDigits && digits.size() <= kMostDigits &&
        std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        const std::string base = name.substr(0, dot);
        if (const std::string info = Beside(path, InfoFileName(base)); digits == "001" && platform::LookUp(info)) {
            NamedSet set = FromInfoFile(info);
            if (set.problem || (set.pieceCount >= 1 && IsUsableEntryName(set.targetName)))
                return set;
            // An info file that cannot be read, counts no pieces or names no usable file is passed over: the
            // pieces make out the set, joined under the name it records where it still records a usable one.
            NamedSet pieces = FromFirstPiece(path, base, digits, {0, 3, true});
            if (pieces.problem)
                return pieces;
            pieces.layout = SetLayout{}; // a division's pieces, whatever its info file now holds
            if (IsUsableEntryName(set.targetName))
                pieces.targetName = set.targetName;
            return pieces;
        }
        return FromFirstPiece(path, base, digits, {0, static_cast<int>(digits.size()), true});
    }
    if (const std::optional<LetterReading> letters = ReadLetterSuffix(path, name))
        return FromFirstPiece(path, letters->base, letters->suffix, letters->layout);
    return Problem(MessageId::IDS_NOTINFOFILE);
}

} // namespace pelk
