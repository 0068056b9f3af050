/*
 * Finds how many bytes the calling user may still write at a path, under a quota too, or nothing
 * on failure.
 */
#include "platform/free_space.h"

#include "win32.h"

namespace pelk::platform {

std::optional<std::uint64_t> UsersFreeBytes(const std::string& path)
{
    const std::optional<std::wstring> systemPath = windows::SystemPath(path);
    ULARGE_INTEGER available{};
    // The path is tested first, so a failed conversion is never dereferenced.
    if (!systemPath || !GetDiskFreeSpaceExW(systemPath->c_str(), &available, nullptr, nullptr))
        return std::nullopt;
    return available.QuadPart;
}

} // namespace pelk::platform
