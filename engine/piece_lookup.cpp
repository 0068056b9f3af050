#include "piece_lookup.h"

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

// The kinds of the entries named like pieces 1 .. pieceCount, one byte per piece. Empty when the directory
// was not read.
std::vector<Listed> ListPieces(const std::string& pieceBase, std::int32_t pieceCount)
{
    std::vector<Listed> listed(static_cast<std::size_t>(pieceCount) + 1, Listed::No);
    const std::string prefix = pieceBase + ".";
    const bool read = platform::ListCurrentDirectory(
        4 * static_cast<std::size_t>(pieceCount) + 64, [&](std::string_view name, EntryKind kind) {
            if (!name.starts_with(prefix))
                return;
            const std::string_view digits = name.substr(prefix.size());
            std::int64_t n = 0;
            const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
            if (error != std::errc{} || end != digits.data() + digits.size() || n < 1 || n > pieceCount ||
                MakePieceName(pieceBase, n) != name)
                return;
            listed[static_cast<std::size_t>(n)] = kind == EntryKind::RegularFile ? Listed::File
                                                  : kind == EntryKind::Directory ? Listed::Directory
                                                                                 : Listed::LookUp;
        });
    if (!read)
        listed.clear();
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
        const Listed kind = listed.empty() ? Listed::LookUp : listed[static_cast<std::size_t>(i)];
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
