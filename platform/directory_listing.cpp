#include "directory_listing.h"

#include <memory>

#include <dirent.h>

namespace pelk::platform {
namespace {

DirectoryListing::Kind KindOf(unsigned char type)
{
    switch (type) {
    case DT_REG:
        return DirectoryListing::Kind::RegularFile;
    case DT_DIR:
        return DirectoryListing::Kind::Directory;
    default:
        return DirectoryListing::Kind::Other;
    }
}

} // namespace

std::optional<DirectoryListing> DirectoryListing::OfCurrentDirectory(std::size_t maxEntries)
{
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir("."), ::closedir);
    if (!dir)
        return std::nullopt;
    DirectoryListing listing;
    listing.m_entries.reserve(maxEntries);
    while (const dirent* entry = ::readdir(dir.get())) {
        if (listing.m_entries.size() == maxEntries)
            return std::nullopt;
        listing.m_entries.emplace(entry->d_name, KindOf(entry->d_type));
    }
    return listing;
}

std::optional<DirectoryListing::Kind> DirectoryListing::find(const std::string& name) const
{
    const auto found = m_entries.find(name);
    if (found == m_entries.end())
        return std::nullopt;
    return found->second;
}

} // namespace pelk::platform
