#include "piece_lookup.h"

#include <utility>

#include "platform/directory_listing.h"
#include "split_set_files.h"

namespace pelk {
namespace {

using platform::DirectoryListing;

// From this many pieces on, one listing of the directory is cheaper than a look-up per piece.
constexpr std::int32_t kListFrom = 64;

bool IsPresent(const std::optional<platform::FileInfo>& info)
{
    return info && !info->isDirectory;
}

bool IsPresent(const std::string& name, const std::optional<DirectoryListing>& listing)
{
    const std::optional<DirectoryListing::Kind> kind = listing ? listing->find(name) : std::nullopt;
    if (kind == DirectoryListing::Kind::RegularFile)
        return true;
    if (kind == DirectoryListing::Kind::Directory)
        return false;
    return IsPresent(platform::LookUp(name)); // a link, an unknown kind, or a name the listing does not hold
}

} // namespace

std::optional<platform::FileInfo> LookUpAllPieces(const std::string& pieceBase, std::int32_t pieceCount,
                                                  std::string& missing)
{
    std::optional<DirectoryListing> listing;
    if (pieceCount >= kListFrom) // a directory of many more entries than pieces is not worth reading whole
        listing = DirectoryListing::OfCurrentDirectory(4 * static_cast<std::size_t>(pieceCount) + 64);
    for (std::int32_t i = 1; i < pieceCount; ++i) {
        if (std::string name = MakePieceName(pieceBase, i); !IsPresent(name, listing)) {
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
