/*
 * Reads the current directory entry by entry and hands each name with its kind to the visitor.
 */
#include "directory_listing.h"

#include <memory>

#include <dirent.h>

namespace pelk::platform {
namespace {

EntryKind KindOf(unsigned char type)
{
    switch (type) {
    case DT_REG:
        return EntryKind::RegularFile;
    case DT_DIR:
        return EntryKind::Directory;
    default:
        return EntryKind::Other;
    }
}

} // namespace

bool ListCurrentDirectory(std::size_t maxEntries, const std::function<void(std::string_view, EntryKind)>& visit)
{
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir("."), ::closedir);
    if (!dir)
        return false;
    std::size_t seen = 0;
    while (const dirent* entry = ::readdir(dir.get())) {
        // Counted before the visit, so visit runs at most maxEntries times; "." and ".." count
        // too.
        if (++seen > maxEntries)
            return false;
        // The name lies in readdir's buffer; a visitor that keeps it has to copy it.
        visit(entry->d_name, KindOf(entry->d_type));
    }
    return true;
}

} // namespace pelk::platform
