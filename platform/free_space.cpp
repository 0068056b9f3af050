/*
 * Turns one statvfs answer into a byte count.
 */
#include "free_space.h"

#include <sys/statvfs.h>

namespace pelk::platform {

std::optional<std::uint64_t> UsersFreeBytes(const std::string& path)
{
    struct statvfs vfs {};
    if (::statvfs(path.c_str(), &vfs) != 0)
        return std::nullopt;
    // f_bavail counts units of f_frsize, not of f_bsize: 1000 units of 4096 make 4096000 bytes.
    return static_cast<std::uint64_t>(vfs.f_bavail) * static_cast<std::uint64_t>(vfs.f_frsize);
}

} // namespace pelk::platform
