#include "source_guard.h"

#include <algorithm>
#include <optional>

#include "split_path.h"
#include "split_set_files.h"

namespace pelk {
namespace {

using platform::FileInfo;

bool IsSourceEntry(const FileInfo& source, const std::string& name)
{
    const std::optional<FileInfo> entry = platform::LookUpEntry(name);
    return entry && entry->isSameFileAs(source);
}

// Looks every name of the split set up: the sure way, one look-up per piece.
bool AnySetNameIsSource(const FileInfo& source, const std::string& baseName, std::int64_t pieceCount, bool makeBatch)
{
    if (IsSourceEntry(source, InfoFileName(baseName)) || (makeBatch && IsSourceEntry(source, JoinBatchName(baseName))))
        return true;
    for (std::int64_t n = 1; n <= pieceCount; ++n) {
        if (IsSourceEntry(source, MakePieceName(baseName, n)))
            return true;
    }
    return false;
}

bool IsAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Equal as a file system that ignores the case of ASCII letters compares them.
bool EqualIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

// The name of the split set that could be the entry `entryName`, compared as a case-blind file system would;
// empty when none could.
std::optional<std::string> SetNameLike(std::string_view entryName, const std::string& baseName, std::int64_t pieceCount,
                                       bool makeBatch)
{
    for (const std::string& name : {InfoFileName(baseName), JoinBatchName(baseName)}) {
        if ((makeBatch || name != JoinBatchName(baseName)) && EqualIgnoringCase(entryName, name))
            return name;
    }
    const std::string_view prefix =
        std::string_view(entryName).substr(0, std::min(entryName.size(), baseName.size() + 1));
    if (!EqualIgnoringCase(prefix, baseName + "."))
        return std::nullopt;
    const std::string_view digits = entryName.substr(prefix.size());
    if (digits.empty() || digits.size() > 18 || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    const std::int64_t n = std::stoll(std::string(digits));
    if (n < 1 || n > pieceCount)
        return std::nullopt;
    std::string name = MakePieceName(baseName, n);
    if (name.size() != entryName.size()) // ".01" and ".0001" are not piece 1's ".001"
        return std::nullopt;
    return name;
}

} // namespace

bool SplitSetWouldOverwrite(const FileInfo& source, const std::string& sourcePath, const std::string& baseName,
                            std::int64_t pieceCount, bool makeBatch)
{
    // Only an entry on the source's own volume can be the source.
    const std::optional<FileInfo> here = platform::LookUp(".");
    if (here && here->device != source.device)
        return false;
    if (!here || source.linkCount != 1)
        return AnySetNameIsSource(source, baseName, pieceCount, makeBatch);

    // A file with one link has one entry, the one its canonical path names: the set can only reach it under
    // that entry's name in the current directory. That saves a look-up per piece of a set of many pieces.
    const std::optional<std::string> canonical = platform::CanonicalPath(sourcePath);
    if (!canonical)
        return AnySetNameIsSource(source, baseName, pieceCount, makeBatch);
    const std::size_t slash = canonical->rfind('/');
    const std::string folder = slash == 0 ? "/" : canonical->substr(0, slash);
    const std::string entryName = canonical->substr(slash + 1);
    const std::optional<FileInfo> folderInfo = platform::LookUp(folder);
    if (!folderInfo)
        return AnySetNameIsSource(source, baseName, pieceCount, makeBatch);
    if (!folderInfo->isSameFileAs(*here))
        return false;
    // How a file system folds letters beyond ASCII is its own; such names take the sure way.
    if (!IsAscii(entryName) || !IsAscii(baseName))
        return AnySetNameIsSource(source, baseName, pieceCount, makeBatch);
    const std::optional<std::string> candidate = SetNameLike(entryName, baseName, pieceCount, makeBatch);
    return candidate && IsSourceEntry(source, *candidate);
}

} // namespace pelk
