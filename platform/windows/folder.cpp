#include "platform/folder.h"

#include <cerrno>
#include <utility>

#include "win32.h"

namespace pelk::platform {

using windows::SetErrnoFromLastError;

namespace {

// What an entry is, found through a handle opened for no access on the entry itself (a link not followed),
// which is on the folder's volume.
std::optional<FileInfo> InfoOfEntry(const std::wstring& path, DWORD volumeSerial)
{
    const HANDLE handle =
        CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        SetErrnoFromLastError();
        return std::nullopt;
    }
    const std::optional<FileInfo> info = windows::InfoOfHandle(handle, volumeSerial);
    const int error = errno;
    CloseHandle(handle);
    errno = error;
    return info;
}

} // namespace

Folder Folder::Open(const std::string& path)
{
    Folder folder;
    std::optional<std::wstring> systemPath = windows::SystemPath(path);
    if (!systemPath) {
        folder.m_error = errno;
        return folder;
    }
    // Held without FILE_SHARE_DELETE: the folder cannot be renamed or removed while the run uses it, so every
    // name resolved against its path stays inside it.
    const HANDLE handle = CreateFileW(systemPath->c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        folder.m_error = SetErrnoFromLastError();
        return folder;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        CloseHandle(handle);
        folder.m_error = errno = ENOTDIR;
        return folder;
    }
    folder.m_descriptor = Descriptor(windows::DescriptorOwning(handle));
    folder.m_error = folder.isOpen() ? 0 : errno;
    folder.m_systemPath = std::move(*systemPath);
    folder.m_volumeSerial = info.dwVolumeSerialNumber;
    return folder;
}

std::optional<FileInfo> Folder::entry(const std::string& name) const
{
    const std::optional<std::wstring> path = windows::EntryPath(m_systemPath, name);
    if (!path)
        return std::nullopt;
    return InfoOfEntry(*path, m_volumeSerial);
}

File Folder::openForReading(const std::string& name) const
{
    const std::optional<std::wstring> path = windows::EntryPath(m_systemPath, name);
    if (!path)
        return File::Adopt(-1);
    const HANDLE handle = CreateFileW(path->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT |
                                          FILE_FLAG_SEQUENTIAL_SCAN,
                                      nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        SetErrnoFromLastError();
        return File::Adopt(-1);
    }
    // The entry itself, a link not followed: it is on the folder's volume.
    const int fd = windows::DescriptorOwning(handle);
    windows::RememberVolume(fd, m_volumeSerial);
    return File::Adopt(fd);
}

bool Folder::remove(const std::string& name) const
{
    const std::optional<std::wstring> path = windows::EntryPath(m_systemPath, name);
    if (!path)
        return errno == ENOENT;
    return DeleteFileW(path->c_str()) || SetErrnoFromLastError() == ENOENT;
}

Folder Folder::openFolder(const std::string& name, bool create) const
{
    const std::optional<std::wstring> path = windows::EntryPath(m_systemPath, name);
    if (!path || (create && !CreateDirectoryW(path->c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)) {
        Folder failed;
        failed.m_error = path ? SetErrnoFromLastError() : errno;
        return failed;
    }
    return Open(windows::Narrow(*path));
}

int Folder::makeFolder(const std::string& name) const
{
    const std::optional<std::wstring> path = windows::EntryPath(m_systemPath, name);
    if (!path)
        return errno;
    return CreateDirectoryW(path->c_str(), nullptr) ? 0 : SetErrnoFromLastError();
}

bool Folder::isTrustedIn(const Folder&) const
{
    return isOpen();
}

int Folder::removeFolder(const std::string& name) const
{
    const std::optional<std::wstring> path = windows::EntryPath(m_systemPath, name);
    if (!path)
        return errno;
    return RemoveDirectoryW(path->c_str()) ? 0 : SetErrnoFromLastError();
}

int Folder::move(const std::string& from, const Folder& target, const std::string& to, Move how) const
{
    if (how == Move::Exchanging)
        return EINVAL; // no exchange in one step here: the caller moves the entry aside first
    const std::optional<std::wstring> fromName = windows::EntryName(from);
    const std::optional<std::wstring> toName = windows::EntryName(to);
    if (!fromName || !toName)
        return errno;
    // Relative to the open folders: neither path is walked again (MoveFileExW would also ask for the entry's
    // attributes, one more request to the server under Wine).
    return windows::RenameEntry(windows::HandleOf(descriptor()), *fromName, windows::HandleOf(target.descriptor()), *toName,
                                how == Move::Replacing);
}

std::optional<std::uint64_t> Folder::freeBytes() const
{
    // The first figure is what the calling user may still write, under a quota too.
    ULARGE_INTEGER available{};
    if (!GetDiskFreeSpaceExW(m_systemPath.c_str(), &available, nullptr, nullptr)) {
        SetErrnoFromLastError();
        return std::nullopt;
    }
    return available.QuadPart;
}

std::size_t Folder::longestName() const
{
    // The file systems Windows writes (NTFS, FAT32, exFAT, ReFS) take 255 UTF-16 units; callers count UTF-8
    // bytes, of which each unit is at most three. A name within this yet longer than 255 units is refused
    // when it is created.
    return 255 * 3;
}

bool Folder::list(const std::function<void(std::string_view)>& visit) const
{
    WIN32_FIND_DATAW found{};
    const std::wstring pattern = m_systemPath + (m_systemPath.ends_with(L'\\') ? L"*" : L"\\*");
    const HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                           nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND; // a root folder with nothing in it
    do
        visit(windows::Narrow(found.cFileName));
    while (FindNextFileW(search, &found));
    FindClose(search);
    return true;
}

Done Folder::sync() const
{
    // Flushing a folder needs write access to it, which some file systems refuse; there the entries reach
    // the medium with the files' own flushes.
    const HANDLE handle = CreateFileW(m_systemPath.c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return {};
    const bool flushed = FlushFileBuffers(handle) != 0;
    const DWORD error = GetLastError();
    CloseHandle(handle);
    if (flushed || error == ERROR_ACCESS_DENIED || error == ERROR_INVALID_FUNCTION ||
        error == ERROR_INVALID_PARAMETER || error == ERROR_NOT_SUPPORTED)
        return {};
    return {errno = windows::ErrnoOf(error)};
}

bool Folder::canSyncFileSystem() const
{
    return false; // see syncFileSystem()
}

Done Folder::syncFileSystem() const
{
    // Flushing a whole volume needs an administrator's handle to it: flush each file instead.
    return {ENOTSUP};
}

} // namespace pelk::platform
