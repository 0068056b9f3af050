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

std::ptrdiff_t ReadAt(int fd, void* buffer, std::size_t count, std::uint64_t offset)
{
    DWORD got = 0;
    const DWORD want = count > (DWORD{1} << 30) ? (DWORD{1} << 30) : static_cast<DWORD>(count);
    if (!windows::ReadFileAt(HandleOf(fd), buffer, want, offset, &got)) {
        if (GetLastError() == ERROR_HANDLE_EOF)
            return 0;
        windows::SetErrnoFromLastError();
        return -1;
    }
    return static_cast<std::ptrdiff_t>(got);
}

std::size_t DescriptorLimit()
{
    return 2048; // the C run-time's table of descriptors
}

} // namespace pelk::platform
