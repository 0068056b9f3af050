#include "engine/set/source_guard.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "engine/set/ascii_case.h"
#include "engine/set/split_set_files.h"

namespace pelk {
namespace {

using platform::FileInfo;

// Up to this many names one look-up each costs less than reading the whole folder.
constexpr std::int64_t kLookUpEachUpTo = 64;

// A name of the split set: its spelling and, for a piece, its number (0 for the info and batch files).
struct SetName {
    std::string name;
    std::int64_t piece = 0;
};

// The set's own spelling of the name the entry `entryName` could be, compared as a case-blind file system
// would; empty when it could be none of them.
std::optional<SetName> SetNameLike(std::string_view entryName, const std::string& baseName, std::int64_t pieceCount,
                                   bool makeBatch)
{
    for (std::string name : {InfoFileName(baseName), JoinBatchName(baseName)}) {
        if ((makeBatch || name != JoinBatchName(baseName)) && EqualsIgnoringAsciiCase(entryName, name))
            return SetName{std::move(name), 0};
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
    return SetName{std::move(name), n};
}

} // namespace

bool IsSourceEntry(const platform::Folder& folder, const FileInfo& source, const std::string& name)
{
    const std::optional<FileInfo> entry = folder.entry(name);
    return entry && entry->isSameFileAs(source);
}

bool SplitSetWouldOverwrite(const platform::Folder& folder, const FileInfo& source, const std::string& baseName,
                            std::int64_t pieceCount, bool makeBatch, std::vector<std::int64_t>* takenPieces)
{
    std::vector<std::int64_t> taken;
    // Whether the entry under the set's spelling `name` is the source; notes a piece whose name is taken.
    const auto isSource = [&](const SetName& name) {
        const std::optional<FileInfo> entry = folder.entry(name.name);
        if (entry && name.piece > 0)
            taken.push_back(name.piece);
        return entry && entry->isSameFileAs(source);
    };
    const auto lookUpEach = [&] {
        taken.clear();
        bool overwrites =
            isSource({InfoFileName(baseName), 0}) || (makeBatch && isSource({JoinBatchName(baseName), 0}));
        for (std::int64_t n = 1; n <= pieceCount; ++n)
            overwrites = isSource({MakePieceName(baseName, n), n}) || overwrites;
        return overwrites;
    };
    bool overwrites = false;
    if (pieceCount <= kLookUpEachUpTo) {
        overwrites = lookUpEach();
    } else {
        // A mount point is listed under its name like any entry, so the listing misses no bind mount. The
        // set's spelling is looked up: a case-blind file system finds the entry under it, another not.
        const bool listed = folder.list([&](std::string_view name) {
            if (const std::optional<SetName> setName = SetNameLike(name, baseName, pieceCount, makeBatch))
                overwrites = isSource(*setName) || overwrites;
        });
        if (!listed)
            overwrites = lookUpEach();
    }
    if (takenPieces) {
        std::sort(taken.begin(), taken.end());
        taken.erase(std::unique(taken.begin(), taken.end()), taken.end());
        *takenPieces = std::move(taken);
    }
    return overwrites;
}

} // namespace pelk
