#include "platform/file_system.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include <io.h>

#include "win32.h"

namespace pelk::platform {

using windows::HandleOf;
using windows::SetErrnoFromLastError;

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// ReadFile and WriteFile take 32-bit counts.
constexpr std::size_t kLargestCall = std::size_t{1} << 30;

// What an open handle shows of its file.
std::optional<FileInfo> InfoOfHandle(HANDLE handle)
{
    FileInfo info;
    BY_HANDLE_FILE_INFORMATION byHandle{};
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        // A pipe or a console: no size, no times, never the same file as another.
        info.permissions = 0666;
        return info;
    }
    if (!GetFileInformationByHandle(handle, &byHandle)) {
        SetErrnoFromLastError();
        return std::nullopt;
    }
    const bool directory = (byHandle.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    info.isDirectory = directory;
    info.isRegular = !directory && (byHandle.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
    info.size = (std::uint64_t{byHandle.nFileSizeHigh} << 32) | byHandle.nFileSizeLow;
    info.times.lastAccess = windows::TimespecOf(byHandle.ftLastAccessTime);
    info.times.lastWrite = windows::TimespecOf(byHandle.ftLastWriteTime);
    info.times.creation = windows::TimespecOf(byHandle.ftCreationTime);
    info.permissions = (byHandle.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0666;
    info.device = byHandle.dwVolumeSerialNumber;
    info.inode = (std::uint64_t{byHandle.nFileIndexHigh} << 32) | byHandle.nFileIndexLow;
    // The change time moves with every write and every change of the entry, as on other systems.
    FILE_BASIC_INFO basic{};
    info.changeTime = GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)
                          ? windows::TimespecOf(basic.ChangeTime)
                          : info.times.lastWrite;
    return info;
}

HANDLE OpenHandle(const std::wstring& path, DWORD access, DWORD disposition, DWORD flags)
{
    return CreateFileW(path.c_str(), access, kShareAll, nullptr, disposition, flags, nullptr);
}

File OpenPath(const std::string& path, DWORD access, DWORD disposition, DWORD flags)
{
    const std::optional<std::wstring> systemPath = windows::SystemPath(path);
    if (!systemPath)
        return File::Adopt(-1);
    const HANDLE handle = OpenHandle(*systemPath, access, disposition, flags);
    if (handle == INVALID_HANDLE_VALUE) {
        SetErrnoFromLastError();
        return File::Adopt(-1);
    }
    return File::Adopt(windows::DescriptorOwning(handle));
}

// Calls `transfer(done, &moved)` (a ReadFile or WriteFile of the bytes from `done` on) until `count` bytes
// are moved, the file ends or a call fails; returns the bytes moved, errno set when a call failed.
template <typename Transfer> std::size_t Fully(std::size_t count, Transfer transfer)
{
    std::size_t done = 0;
    while (done < count) {
        DWORD moved = 0;
        if (!transfer(done, static_cast<DWORD>(std::min(count - done, kLargestCall)), &moved)) {
            const DWORD error = GetLastError();
            if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF)
                break; // the writer closed its end, or the file ended: the end of the bytes
            if (error == ERROR_OPERATION_ABORTED)
                continue; // as an interrupted call is on other systems: the run looks at the request itself
            errno = windows::ErrnoOf(error);
            break;
        }
        if (moved == 0)
            break;
        done += moved;
    }
    return done;
}

} // namespace

FileInfo InfoFromStat(const struct stat&)
{
    return {}; // this build never calls stat
}

std::optional<FileInfo> LookUp(const std::string& path)
{
    // Opening for no access reads what an entry is without being refused by its sharing mode.
    const File file = OpenPath(path, 0, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    if (!file.isOpen())
        return std::nullopt;
    return file.status();
}

std::optional<FileInfo> LookUpWithoutPrompts(const std::string& path)
{
    // No dialog asks for a disk in an empty drive while the path is looked at.
    const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    std::optional<FileInfo> info = LookUp(path);
    const int error = errno;
    SetErrorMode(previous);
    errno = error;
    return info;
}

File::~File()
{
    close();
}

File::File(File&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)), m_error(other.m_error) {}

File& File::operator=(File&& other) noexcept
{
    if (this != &other) {
        close();
        m_fd = std::exchange(other.m_fd, -1);
        m_error = other.m_error;
    }
    return *this;
}

File File::OpenForReading(const std::string& path)
{
    // Backup semantics opens a folder too, so that the caller's status() check tells what was named.
    return OpenPath(path, GENERIC_READ, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN);
}

std::optional<FileInfo> File::status() const
{
    return InfoOfHandle(HandleOf(m_fd));
}

std::size_t File::readFully(void* buffer, std::size_t count)
{
    auto* bytes = static_cast<char*>(buffer);
    const HANDLE handle = HandleOf(m_fd);
    return Fully(count, [&](std::size_t done, DWORD want, DWORD* moved) {
        return ReadFile(handle, bytes + done, want, moved, nullptr) != 0;
    });
}

std::size_t File::writeFully(const void* buffer, std::size_t count)
{
    const auto* bytes = static_cast<const char*>(buffer);
    const HANDLE handle = HandleOf(m_fd);
    return Fully(count, [&](std::size_t done, DWORD want, DWORD* moved) {
        return WriteFile(handle, bytes + done, want, moved, nullptr) != 0;
    });
}

// Windows has no in-kernel copy between two open files: the caller moves the bytes itself.
InKernelCopy File::copyInKernelFrom(File&, std::size_t)
{
    return {0, InKernelCopy::Stop::Unsupported};
}

InKernelCopy File::copyInKernelFrom(const File&, std::uint64_t, std::size_t)
{
    return {0, InKernelCopy::Stop::Unsupported};
}

std::size_t File::readFullyAt(void* buffer, std::size_t count, std::uint64_t offset) const
{
    auto* bytes = static_cast<char*>(buffer);
    const HANDLE handle = HandleOf(m_fd);
    return Fully(count, [&](std::size_t done, DWORD want, DWORD* moved) {
        return windows::ReadFileAt(handle, bytes + done, want, offset + done, moved);
    });
}

bool File::cutBackTo(std::uint64_t length)
{
    const HANDLE handle = HandleOf(m_fd);
    LARGE_INTEGER where;
    where.QuadPart = static_cast<LONGLONG>(length);
    if (!SetFilePointerEx(handle, where, nullptr, FILE_BEGIN) || !SetEndOfFile(handle)) {
        SetErrnoFromLastError();
        return false;
    }
    return true;
}

std::optional<std::uint64_t> File::offset() const
{
    LARGE_INTEGER zero{};
    LARGE_INTEGER where{};
    if (GetFileType(HandleOf(m_fd)) != FILE_TYPE_DISK || !SetFilePointerEx(HandleOf(m_fd), zero, &where, FILE_CURRENT))
        return std::nullopt;
    return static_cast<std::uint64_t>(where.QuadPart);
}

std::optional<std::uint64_t> File::length() const
{
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(HandleOf(m_fd), &size)) {
        SetErrnoFromLastError();
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(size.QuadPart);
}

bool File::setTimes(const FileTimes& times)
{
    const FILETIME access = windows::FiletimeOf(times.lastAccess);
    const FILETIME write = windows::FiletimeOf(times.lastWrite);
    const bool hasCreation = times.creation.tv_sec != 0 || times.creation.tv_nsec != 0;
    const FILETIME creation = windows::FiletimeOf(times.creation);
    if (!SetFileTime(HandleOf(m_fd), hasCreation ? &creation : nullptr, &access, &write)) {
        SetErrnoFromLastError();
        return false;
    }
    return true;
}

bool File::syncData()
{
    if (!FlushFileBuffers(HandleOf(m_fd))) {
        SetErrnoFromLastError();
        return false;
    }
    return true;
}

void File::startWriteback()
{
    // Windows starts writing back on its own; there is no call to hurry it without waiting.
}

bool File::close()
{
    if (m_fd < 0)
        return true;
    return ::_close(std::exchange(m_fd, -1)) == 0;
}

} // namespace pelk::platform
