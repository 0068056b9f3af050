#include "source_guard.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "ascii_case.h"
#include "split_set_files.h"

namespace pelk {
namespace {

using platform::FileInfo;

// Up to this many names one look-up each costs less than reading the whole folder.
constexpr std::int64_t kLookUpEachUpTo = 64;

// The set's own spelling of the name the entry `entryName` could be, compared as a case-blind file system
// would; empty when it could be none of them.
std::optional<std::string> SetNameLike(std::string_view entryName, const std::string& baseName, std::int64_t pieceCount,
                                       bool makeBatch)
{
    for (std::string name : {InfoFileName(baseName), JoinBatchName(baseName)}) {
        if ((makeBatch || name != JoinBatchName(baseName)) && EqualsIgnoringAsciiCase(entryName, name))
            return name;
    }
    if (entryName.size() <= baseName.size() + 1 ||
        !EqualsIgnoringAsciiCase(entryName.substr(0, baseName.size() + 1), baseName + "."))
        return std::nullopt;
    const std::string_view digits = entryName.substr(baseName.size() + 1);
    std::int64_t n = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (error != std::errc{} || end != digits.data() + digits.size() || n < 1 || n > pieceCount)
        return std::nullopt;
    std::string name = MakePieceName(baseName, n);
    if (name.size() != entryName.size()) // ".01" and ".0001" are not piece 1's ".001"
        return std::nullopt;
    return name;
}

} // namespace

bool IsSourceEntry(const platform::Folder& folder, const FileInfo& source, const std::string& name)
{
    const std::optional<FileInfo> entry = folder.entry(name);
    return entry && entry->isSameFileAs(source);
}

bool SplitSetWouldOverwrite(const platform::Folder& folder, const FileInfo& source, const std::string& baseName,
                            std::int64_t pieceCount, bool makeBatch)
{
    const auto lookUpEach = [&] {
        if (IsSourceEntry(folder, source, InfoFileName(baseName)) ||
            (makeBatch && IsSourceEntry(folder, source, JoinBatchName(baseName))))
            return true;
        for (std::int64_t n = 1; n <= pieceCount; ++n) {
            if (IsSourceEntry(folder, source, MakePieceName(baseName, n)))
                return true;
        }
        return false;
    };
    if (pieceCount <= kLookUpEachUpTo)
        return lookUpEach();

    // A mount point is listed under its name like any entry, so the listing misses no bind mount.
    bool overwrites = false;
    const bool listed = folder.list([&](std::string_view name) {
        if (overwrites)
            return;
        // The set's spelling is looked up: a case-blind file system finds the entry under it, another not.
        if (const std::optional<std::string> setName = SetNameLike(name, baseName, pieceCount, makeBatch))
            overwrites = IsSourceEntry(folder, source, *setName);
    });
    return listed ? overwrites : lookUpEach();
}

} // namespace pelk
