#include "piece_lookup.h"

#include <algorithm>
#include <charconv>
#include <utility>
#include <vector>

#include "platform/directory_listing.h"
#include "split_set_files.h"

namespace pelk {
namespace {

using platform::EntryKind;

// From this many pieces on, one listing of the directory is cheaper than a look-up per piece.
constexpr std::int32_t kListFrom = 64;

// What the listing said of each piece number; a piece it did not name is looked up.
enum class Listed : unsigned char { No, File, Directory, LookUp };

// The kinds of the entries named like pieces 1 .. pieceCount, one byte per piece number up to the number of
// entries the directory holds: the count comes from an info file and may be far beyond what exists, but a
// complete set of n pieces needs n entries. Empty when the directory was not read.
std::vector<Listed> ListPieces(const std::string& pieceBase, std::int32_t pieceCount)
{
    std::vector<std::pair<std::int64_t, Listed>> found;
    std::size_t entries = 0;
    const std::string prefix = pieceBase + ".";
    const bool read = platform::ListCurrentDirectory(
        4 * static_cast<std::size_t>(pieceCount) + 64, [&](std::string_view name, EntryKind kind) {
            ++entries;
            if (!name.starts_with(prefix))
                return;
            const std::string_view digits = name.substr(prefix.size());
            std::int64_t n = 0;
            const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
            if (error != std::errc{} || end != digits.data() + digits.size() || n < 1 || n > pieceCount ||
                MakePieceName(pieceBase, n) != name)
                return;
            found.emplace_back(n, kind == EntryKind::RegularFile ? Listed::File
                                  : kind == EntryKind::Directory ? Listed::Directory
                                                                 : Listed::LookUp);
        });
    if (!read)
        return {};
    const std::int64_t highest = std::min<std::int64_t>(pieceCount, static_cast<std::int64_t>(entries));
    std::vector<Listed> listed(static_cast<std::size_t>(highest) + 1, Listed::No);
    for (const auto& [n, kind] : found) {
        if (n <= highest)
            listed[static_cast<std::size_t>(n)] = kind;
    }
    return listed;
}

bool IsPresent(const std::optional<platform::FileInfo>& info)
{
    return info && !info->isDirectory;
}

} // namespace

std::optional<platform::FileInfo> LookUpAllPieces(const std::string& pieceBase, std::int32_t pieceCount,
                                                  std::string& missing)
{
    std::vector<Listed> listed;
    if (pieceCount >= kListFrom) // a directory of many more entries than pieces is not worth reading whole
        listed = ListPieces(pieceBase, pieceCount);
    for (std::int32_t i = 1; i < pieceCount; ++i) {
        // Beyond the listing's end a piece cannot be there; the look-up says so for the message.
        const auto index = static_cast<std::size_t>(i);
        const Listed kind = index < listed.size() ? listed[index] : Listed::LookUp;
        if (kind == Listed::File)
            continue;
        // A link or unknown kind is looked up; so is a name the listing lacks, which a file system that folds
        // letter case may still find.
        std::string name = MakePieceName(pieceBase, i);
        if (kind == Listed::Directory || !IsPresent(platform::LookUp(name))) {
            missing = std::move(name);
            return std::nullopt;
        }
    }
    const std::string last = MakePieceName(pieceBase, pieceCount);
    std::optional<platform::FileInfo> info = platform::LookUp(last);
    if (!IsPresent(info)) {
        missing = last;
        return std::nullopt;
    }
    return info;
}

} // namespace pelk
