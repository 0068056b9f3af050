#include "platform/descriptor.h"

#include <cerrno>

#include <io.h>

#include "win32.h"

namespace pelk::platform {

using windows::HandleOf;

int DuplicateDescriptor(int fd)
{
    // A fresh open of the same file, not a copy of the handle: a copy would share the file position, which
    // a read at an offset moves on Windows, under the original's next read or write.
    const HANDLE copy = ReOpenFile(HandleOf(fd), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
    if (copy == INVALID_HANDLE_VALUE) {
        windows::SetErrnoFromLastError();
        return -1;
    }
    return windows::DescriptorOwning(copy);
}

void CloseDescriptor(int fd)
{
    ::_close(fd);
}

Moved ReadAt(int fd, void* buffer, std::size_t count, std::uint64_t offset)
{
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xffffffff);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    const DWORD want = count > (DWORD{1} << 30) ? (DWORD{1} << 30) : static_cast<DWORD>(count);
    if (!ReadFile(HandleOf(fd), buffer, want, &got, &at)) {
        if (GetLastError() == ERROR_HANDLE_EOF)
            return {};
        windows::SetErrnoFromLastError();
        return {0, errno};
    }
    return {got, 0};
}

std::size_t DescriptorLimit()
{
    return 2048; // the C run-time's table of descriptors
}

} // namespace pelk::platform
