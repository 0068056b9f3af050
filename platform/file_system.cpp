#include "file_system.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include "signal_retry.h"

namespace pelk::platform {

FileInfo InfoFromStat(const struct stat& st)
{
    FileInfo info;
    info.isDirectory = S_ISDIR(st.st_mode);
    info.isRegular = S_ISREG(st.st_mode);
    info.changeTime = st.st_ctim;
    info.permissions = st.st_mode & 07777;
    info.size = static_cast<std::uint64_t>(st.st_size);
    info.times.lastAccess = st.st_atim;
    info.times.lastWrite = st.st_mtim;
    info.device = st.st_dev;
    info.inode = st.st_ino;
    return info;
}

namespace {

// The kernel's own file systems: their files claim a size that is not their content (0, or a page), and a
// read may wait or have effects.
bool IsKernelFileSystem(const std::string& path)
{
    struct statfs fs {};
    if (::statfs(path.c_str(), &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x9fa0:     // proc
    case 0x62656572: // sysfs
    case 0x64626720: // debugfs
    case 0x74726163: // tracefs
    case 0x73636673: // securityfs
    case 0x63677270: // cgroup2
    case 0x27e0eb:   // cgroup
    case 0x62656570: // configfs
    case 0xde5e81e4: // efivarfs
    case 0x6165676c: // pstore
    case 0xcafe4a11: // bpf
        return true;
    default:
        return false;
    }
}

} // namespace

std::optional<FileInfo> LookUp(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    FileInfo info = InfoFromStat(st);
    if (info.isRegular && IsKernelFileSystem(path))
        info.isRegular = false;
    return info;
}

std::optional<FileInfo> LookUpWithoutPrompts(const std::string& path)
{
    return LookUp(path);
}

File File::OpenForReading(const std::string& path)
{
    const int fd = RetryingOnSignal([&] { return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); });
    return File(fd, fd < 0 ? errno : 0);
}

std::optional<FileInfo> DescriptorStatus(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return std::nullopt;
    return InfoFromStat(st);
}

File File::reopenForReading() const
{
    // Through /proc: the open file's own name, which holds even when the file has none in any folder.
    return OpenForReading("/proc/self/fd/" + std::to_string(descriptor()));
}

std::optional<FileInfo> File::status() const
{
    return DescriptorStatus(descriptor());
}

namespace {

// Calls `transfer(done)` (a read or a write of the bytes from `done` on) until `count` bytes are moved, the
// file ends or a call fails. A call that moves nothing ends it with `nothingMoved` as its error: 0 for a
// read (the end of the file), EIO for a write, which never takes nothing of a regular file.
template <typename Transfer> Moved Fully(std::size_t count, int nothingMoved, Transfer transfer)
{
    Moved result;
    while (result.bytes < count) {
        const ssize_t moved = RetryingOnSignal([&] { return transfer(result.bytes); });
        if (moved <= 0) {
            result.error = moved < 0 ? errno : nothingMoved;
            break;
        }
        result.bytes += static_cast<std::size_t>(moved);
    }
    return result;
}

} // namespace

Moved File::readFully(void* buffer, std::size_t count)
{
    auto* bytes = static_cast<char*>(buffer);
    return Fully(count, 0, [&](std::size_t done) { return ::read(descriptor(), bytes + done, count - done); });
}

Moved File::writeFully(const void* buffer, std::size_t count)
{
    const auto* bytes = static_cast<const char*>(buffer);
    return Fully(count, EIO, [&](std::size_t done) { return ::write(descriptor(), bytes + done, count - done); });
}

Moved File::readFullyAt(void* buffer, std::size_t count, std::uint64_t offset) const
{
    auto* bytes = static_cast<char*>(buffer);
    return Fully(count, 0, [&](std::size_t done) {
        return ::pread(descriptor(), bytes + done, count - done, static_cast<off_t>(offset + done));
    });
}

bool File::cutBackTo(std::uint64_t length)
{
    const auto where = static_cast<off_t>(length);
    return ::ftruncate(descriptor(), where) == 0 && ::lseek(descriptor(), where, SEEK_SET) == where;
}

std::optional<std::uint64_t> File::offset() const
{
    const off_t where = ::lseek(descriptor(), 0, SEEK_CUR);
    if (where < 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(where);
}

std::optional<std::uint64_t> File::length() const
{
    struct stat st {};
    if (::fstat(descriptor(), &st) != 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

bool File::setTimes(const FileTimes& times)
{
    const timespec both[2] = {times.lastAccess, times.lastWrite};
    return ::futimens(descriptor(), both) == 0;
}

Done File::syncData()
{
    if (RetryingOnSignal([&] { return ::fdatasync(descriptor()); }) != 0)
        return {errno};
    return {};
}

void File::startWriteback()
{
    ::sync_file_range(descriptor(), 0, 0, SYNC_FILE_RANGE_WRITE); // advice: a system that cannot still flushes later
}

Done File::close()
{
    return m_descriptor.close();
}

} // namespace pelk::platform
