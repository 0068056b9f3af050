#include "platform/file_system.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "win32.h"

#include <winternl.h>

namespace pelk::platform {

using windows::HandleOf;
using windows::SetErrnoFromLastError;

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// ReadFile and WriteFile take 32-bit counts.
constexpr std::size_t kLargestCall = std::size_t{1} << 30;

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
// are moved, the file ends or a call fails; a failure's errno is set and returned. A call that moves nothing
// ends it with `nothingMoved` as its error: 0 for a read (the end of the file), EIO for a write.
template <typename Transfer> Moved Fully(std::size_t count, int nothingMoved, Transfer transfer)
{
    Moved result;
    while (result.bytes < count) {
        DWORD moved = 0;
        if (!transfer(result.bytes, static_cast<DWORD>(std::min(count - result.bytes, kLargestCall)), &moved)) {
            const DWORD error = GetLastError();
            if (error == ERROR_OPERATION_ABORTED)
                continue; // as an interrupted call is on other systems: the run looks at the request itself
            // The other end closed, or the file ended: the end of the bytes.
            const bool ended = error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF;
            result.error = ended ? nothingMoved : (errno = windows::ErrnoOf(error));
            break;
        }
        if (moved == 0) {
            result.error = nothingMoved;
            break;
        }
        result.bytes += moved;
    }
    return result;
}

} // namespace

namespace windows {

std::optional<FileInfo> InfoOfHandle(HANDLE handle, std::optional<DWORD> volumeSerial)
{
    FileInfo info;
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        // A pipe or a console: no size, no times, never the same file as another.
        info.permissions = 0666;
        return info;
    }
    FILE_BASIC_INFO basic{};
    FILE_STANDARD_INFO standard{};
    FILE_INTERNAL_INFORMATION index{};
    IO_STATUS_BLOCK io{};
    BY_HANDLE_FILE_INFORMATION byHandle{};
    if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) ||
        !GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard)) {
        SetErrnoFromLastError();
        return std::nullopt;
    }
    if (volumeSerial) {
        if (const NTSTATUS status = NtQueryInformationFile(handle, &io, &index, sizeof index, FileInternalInformation);
            status < 0) {
            errno = ErrnoOf(RtlNtStatusToDosError(status));
            return std::nullopt;
        }
    } else if (GetFileInformationByHandle(handle, &byHandle)) {
        volumeSerial = byHandle.dwVolumeSerialNumber;
        index.IndexNumber.HighPart = static_cast<LONG>(byHandle.nFileIndexHigh);
        index.IndexNumber.LowPart = byHandle.nFileIndexLow;
    } else {
        SetErrnoFromLastError();
        return std::nullopt;
    }
    const bool directory = (basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    info.isDirectory = directory;
    info.isRegular = !directory && (basic.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
    info.size = static_cast<std::uint64_t>(standard.EndOfFile.QuadPart);
    info.times.lastAccess = TimespecOf(basic.LastAccessTime);
    info.times.lastWrite = TimespecOf(basic.LastWriteTime);
    info.times.creation = TimespecOf(basic.CreationTime);
    // The change time moves with every write and every change of the entry, as on other systems.
    info.changeTime = TimespecOf(basic.ChangeTime);
    info.permissions = (basic.FileAttributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0666;
    info.device = *volumeSerial;
    info.inode = static_cast<std::uint64_t>(index.IndexNumber.QuadPart);
    return info;
}

} // namespace windows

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

File File::OpenForReading(const std::string& path)
{
    // Backup semantics opens a folder too, so that the caller's status() check tells what was named.
    return OpenPath(path, GENERIC_READ, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN);
}

std::optional<FileInfo> DescriptorStatus(int fd)
{
    return windows::InfoOfHandle(HandleOf(fd), windows::RememberedVolume(fd));
}

File File::reopenForReading() const
{
    const HANDLE handle = ReOpenFile(HandleOf(descriptor()), GENERIC_READ, kShareAll, FILE_FLAG_SEQUENTIAL_SCAN);
    if (handle == INVALID_HANDLE_VALUE) {
        SetErrnoFromLastError();
        return File::Adopt(-1);
    }
    return File::Adopt(windows::DescriptorOwning(handle));
}

std::optional<FileInfo> File::status() const
{
    return DescriptorStatus(descriptor());
}

Moved File::readFully(void* buffer, std::size_t count)
{
    auto* bytes = static_cast<char*>(buffer);
    const HANDLE handle = HandleOf(descriptor());
    return Fully(count, 0, [&](std::size_t done, DWORD want, DWORD* moved) {
        return ReadFile(handle, bytes + done, want, moved, nullptr) != 0;
    });
}

Moved File::writeFully(const void* buffer, std::size_t count)
{
    const auto* bytes = static_cast<const char*>(buffer);
    const HANDLE handle = HandleOf(descriptor());
    return Fully(count, EIO, [&](std::size_t done, DWORD want, DWORD* moved) {
        return WriteFile(handle, bytes + done, want, moved, nullptr) != 0;
    });
}

Moved File::readFullyAt(void* buffer, std::size_t count, std::uint64_t offset) const
{
    auto* bytes = static_cast<char*>(buffer);
    const HANDLE handle = HandleOf(descriptor());
    return Fully(count, 0, [&](std::size_t done, DWORD want, DWORD* moved) {
        return windows::ReadFileAt(handle, bytes + done, want, offset + done, moved);
    });
}

bool File::cutBackTo(std::uint64_t length)
{
    const HANDLE handle = HandleOf(descriptor());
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
    if (GetFileType(HandleOf(descriptor())) != FILE_TYPE_DISK ||
        !SetFilePointerEx(HandleOf(descriptor()), zero, &where, FILE_CURRENT))
        return std::nullopt;
    return static_cast<std::uint64_t>(where.QuadPart);
}

std::optional<std::uint64_t> File::length() const
{
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(HandleOf(descriptor()), &size)) {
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
    if (!SetFileTime(HandleOf(descriptor()), hasCreation ? &creation : nullptr, &access, &write)) {
        SetErrnoFromLastError();
        return false;
    }
    return true;
}

Done File::syncData()
{
    if (!FlushFileBuffers(HandleOf(descriptor())))
        return {SetErrnoFromLastError()};
    return {};
}

void File::startWriteback()
{
    // Windows starts writing back on its own; there is no call to hurry it without waiting.
}

Done File::close()
{
    return m_descriptor.close();
}

} // namespace pelk::platform
