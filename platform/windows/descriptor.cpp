#include "platform/descriptor.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <io.h>

#include "win32.h"

namespace pelk::platform {

using windows::HandleOf;

namespace {

// The C run-time's reads and writes take an unsigned count.
constexpr std::size_t kLargestCall = std::size_t{1} << 30;

} // namespace

Done Descriptor::close()
{
    if (m_fd < 0)
        return {};
    windows::ForgetVolume(m_fd);
    if (::_close(std::exchange(m_fd, -1)) != 0)
        return {errno};
    return {};
}

// No call is cut short by a signal here: each is made once.
Moved WriteSome(int fd, const void* buffer, std::size_t count)
{
    const int wrote = ::_write(fd, buffer, static_cast<unsigned>(std::min(count, kLargestCall)));
    if (wrote < 0)
        return {0, errno};
    return {static_cast<std::size_t>(wrote), 0};
}

Moved ReadSome(int fd, void* buffer, std::size_t count)
{
    const int got = ::_read(fd, buffer, static_cast<unsigned>(std::min(count, kLargestCall)));
    if (got < 0)
        return {0, errno};
    return {static_cast<std::size_t>(got), 0};
}


void UseBinaryMode(int fd)
{
    ::_setmode(fd, _O_BINARY);
}

Duplicate DuplicateDescriptor(int fd)
{
    // A fresh open of the same file, not a copy of the handle: a copy would share the file position, which
    // a read at an offset moves on Windows, under the original's next read or write.
    const HANDLE copy = ReOpenFile(HandleOf(fd), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
    if (copy == INVALID_HANDLE_VALUE) {
        windows::SetErrnoFromLastError();
        return {Descriptor(), errno};
    }
    const int owner = windows::DescriptorOwning(copy);
    return {Descriptor(owner), owner < 0 ? errno : 0};
}

Moved ReadAt(int fd, void* buffer, std::size_t count, std::uint64_t offset)
{
    DWORD got = 0;
    const DWORD want = count > (DWORD{1} << 30) ? (DWORD{1} << 30) : static_cast<DWORD>(count);
    if (!windows::ReadFileAt(HandleOf(fd), buffer, want, offset, &got)) {
        if (GetLastError() == ERROR_HANDLE_EOF)
            return {};
        windows::SetErrnoFromLastError();
        return {0, errno};
    }
    return {got, 0};
}

std::uint64_t NextDataAt(int, std::uint64_t offset, std::uint64_t)
{
    return offset; // every byte is read there
}

Moved WriteFullyAt(int fd, const void* buffer, std::size_t count, std::uint64_t offset)
{
    const auto* bytes = static_cast<const char*>(buffer);
    Moved moved;
    while (moved.bytes < count) {
        const std::uint64_t where = offset + moved.bytes;
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(where & 0xffffffff);
        at.OffsetHigh = static_cast<DWORD>(where >> 32);
        DWORD wrote = 0;
        const auto want = static_cast<DWORD>(std::min(count - moved.bytes, kLargestCall));
        if (!WriteFile(HandleOf(fd), bytes + moved.bytes, want, &wrote, &at)) {
            moved.error = windows::SetErrnoFromLastError();
            break;
        }
        if (wrote == 0) {
            moved.error = EIO;
            break;
        }
        moved.bytes += wrote;
    }
    return moved;
}

std::size_t DescriptorLimit()
{
    return 2048; // the C run-time's table of descriptors
}

void RaiseDescriptorLimit(std::uint64_t)
{
    // Nothing to raise: the C run-time's table of descriptors has a fixed size (DescriptorLimit).
}

void ReserveDescriptorTable(std::size_t)
{
    // The C run-time's table has a fixed size.
}

} // namespace pelk::platform
