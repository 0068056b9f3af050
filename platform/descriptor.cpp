/*
 * Wraps the POSIX calls on descriptors so that a failure comes back as an errno value beside the
 * bytes moved, not as an exception. ReadSome and WriteSome work at the descriptor's own offset and
 * give up once an interrupting signal has arrived; ReadAt and WriteFullyAt take an explicit offset
 * and retry without that condition. The last functions query and raise the process's descriptor
 * limit and grow its table in advance.
 */
#include "descriptor.h"

#include <algorithm>
#include <cerrno>
#include <limits>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "interruption.h"
#include "signal_retry.h"

namespace pelk::platform {
namespace {

bool NotInterrupted()
{
    return InterruptingSignal() == 0;
}

} // namespace

Done Descriptor::close()
{
    // The member is set to -1 before the system call, so a second close, or the destructor after
    // it, does nothing and reports success.
    if (m_fd < 0)
        return {};
    // Linux releases the descriptor even when close fails, so it is never retried.
    if (::close(std::exchange(m_fd, -1)) != 0)
        return {errno};
    return {};
}

Moved WriteSome(int fd, const void* buffer, std::size_t count)
{
    const ssize_t wrote = RetryingOnSignal([&] { return ::write(fd, buffer, count); }, NotInterrupted);
    if (wrote < 0)
        return {0, errno};
    return {static_cast<std::size_t>(wrote), 0};
}

Moved ReadSome(int fd, void* buffer, std::size_t count)
{
    const ssize_t got = RetryingOnSignal([&] { return ::read(fd, buffer, count); }, NotInterrupted);
    if (got < 0)
        return {0, errno};
    return {static_cast<std::size_t>(got), 0};
}


void UseBinaryMode(int) {}

Duplicate DuplicateDescriptor(int fd)
{
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    // A failed copy is -1, which Descriptor treats as holding none, so its destructor closes
    // nothing.
    return {Descriptor(copy), copy < 0 ? errno : 0};
}

Moved ReadAt(int fd, void* buffer, std::size_t count, std::uint64_t offset)
{
    const ssize_t got = RetryingOnSignal([&] { return ::pread(fd, buffer, count, static_cast<off_t>(offset)); });
    if (got < 0)
        return {0, errno};
    return {static_cast<std::size_t>(got), 0};
}

std::uint64_t NextDataAt(int fd, std::uint64_t offset, std::uint64_t end)
{
    const off_t data = ::lseek(fd, static_cast<off_t>(offset), SEEK_DATA);
    if (data >= 0)
        return std::max(offset, static_cast<std::uint64_t>(data));
    // ENXIO means no data follows the offset. Other failures, such as a file system without
    // SEEK_DATA, return the offset itself, so the range counts as data.
    return errno == ENXIO ? end : offset;
}

Moved WriteFullyAt(int fd, const void* buffer, std::size_t count, std::uint64_t offset)
{
    const auto* bytes = static_cast<const char*>(buffer);
    Moved moved;
    while (moved.bytes < count) {
        const ssize_t wrote = RetryingOnSignal([&] {
            return ::pwrite(fd, bytes + moved.bytes, count - moved.bytes, static_cast<off_t>(offset + moved.bytes));
        });
        // A write that takes nothing sets no errno and could repeat forever, so it ends the loop
        // as EIO. The bytes written before a failure stay counted.
        if (wrote <= 0) {
            moved.error = wrote < 0 ? errno : EIO;
            break;
        }
        moved.bytes += static_cast<std::size_t>(wrote);
    }
    return moved;
}

std::size_t DescriptorLimit()
{
    rlimit limit{};
    // An unknown or unlimited limit becomes the largest size_t, so callers can use it in a
    // minimum.
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::numeric_limits<std::size_t>::max();
    return static_cast<std::size_t>(limit.rlim_cur);
}

void RaiseDescriptorLimit(std::uint64_t count)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= count)
        return;
    // Only the soft limit moves: with a hard limit of 4096, asking for 10000 gives 4096.
    limit.rlim_cur = std::min<std::uint64_t>(limit.rlim_max, count);
    ::setrlimit(RLIMIT_NOFILE, &limit); // a limit that stays lower fails the open that meets it
}

void ReserveDescriptorTable(std::size_t count)
{
    // The table holds the highest descriptor asked for and never shrinks.
    const std::size_t highest = std::min({count, DescriptorLimit() - 1, std::size_t{1} << 20});
    const int any = ::open("/", O_PATH | O_CLOEXEC);
    if (any < 0)
        return;
    // The copy takes the lowest free number from highest upward, which makes the table reach that
    // far; both descriptors can then go. With a limit of 1024 and a count of 5000, highest is
    // 1023, the last number allowed.
    if (const int copy = ::fcntl(any, F_DUPFD_CLOEXEC, static_cast<int>(highest)); copy >= 0)
        ::close(copy);
    ::close(any);
}

} // namespace pelk::platform
