#include "platform/pending_file.h"

#include <cerrno>
#include <utility>
#include <vector>

#include "platform/hidden_names.h"
#include "win32.h"

namespace pelk::platform {

using windows::HandleOf;
using windows::SetErrnoFromLastError;

namespace {

// Renames the open file `handle`, now at `from`, to `path` in one step, replacing a file under that name or not.
bool RenameHandle(HANDLE handle, const std::wstring& from, const std::wstring& path, bool replace)
{
    const std::size_t nameBytes = path.size() * sizeof(wchar_t);
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = replace ? TRUE : FALSE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(nameBytes);
    std::copy(path.begin(), path.end(), rename->FileName);
    if (SetFileInformationByHandle(handle, FileRenameInfo, rename, static_cast<DWORD>(buffer.size())))
        return true;
    const DWORD error = GetLastError();
    if (error != ERROR_INVALID_PARAMETER && error != ERROR_NOT_SUPPORTED && error != ERROR_INVALID_FUNCTION) {
        errno = windows::ErrnoOf(error);
        return false;
    }
    // A file system that cannot rename through a handle renames by name; the file was opened sharing deletes
    // so that this works while it is open.
    if (MoveFileExW(from.c_str(), path.c_str(), replace ? MOVEFILE_REPLACE_EXISTING : 0))
        return true;
    SetErrnoFromLastError();
    return false;
}

// Marks the open file to be deleted when its last handle closes, or takes that mark away. While marked, the
// system removes the file however the process ends, as it would a file without a name.
bool MarkForDeletion(HANDLE handle, bool deleteOnClose)
{
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = deleteOnClose ? TRUE : FALSE;
    if (SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition))
        return true;
    SetErrnoFromLastError();
    return false;
}

// A handle of the published file without the delete access that renaming it needed, at the same position:
// a handle with delete access keeps out every program that opens the file without sharing deletes.
HANDLE WithoutDeleteAccess(HANDLE handle)
{
    constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE again = ReOpenFile(handle, GENERIC_READ | GENERIC_WRITE, kShareAll, 0);
    if (again == INVALID_HANDLE_VALUE)
        again = ReOpenFile(handle, GENERIC_WRITE, kShareAll, 0);
    LARGE_INTEGER position{};
    if (again == INVALID_HANDLE_VALUE || !SetFilePointerEx(handle, LARGE_INTEGER{}, &position, FILE_CURRENT) ||
        !SetFilePointerEx(again, position, nullptr, FILE_BEGIN)) {
        if (again != INVALID_HANDLE_VALUE)
            CloseHandle(again);
        return INVALID_HANDLE_VALUE;
    }
    return again;
}

// Clears the hidden attribute the file was made with, so that its final name shows in listings.
void Unhide(HANDLE handle)
{
    FILE_BASIC_INFO basic{}; // zero times: left as they are
    basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic);
}

} // namespace

namespace {

bool& UnnamedAllowedFlag()
{
    static bool allowed = true;
    return allowed;
}

bool UnnamedAllowed()
{
    return UnnamedAllowedFlag();
}

} // namespace

void PendingFile::SetUnnamedAllowed(bool allowed)
{
    UnnamedAllowedFlag() = allowed;
}

// Windows keeps no permission bits: the file gets the folder's inherited access. A write-only file is marked
// for deletion and never outlives its run; one that a reader follows cannot be marked, so its hidden name
// follows from `finalName` where one is given, and what a killed run left under it is removed first (the
// caller holds the run lock of that name).
PendingFile PendingFile::Create(const Folder& folder, mode_t, Access access, std::string_view finalName)
{
    PendingFile pending;
    pending.m_folder = &folder;
    pending.m_way = Way::HiddenName;
    // DELETE lets the open file be renamed to its final name (and be marked for deletion); sharing everything
    // lets a reader follow it, a rename go through while that reader holds it, and the published file be
    // opened again without the delete access.
    const DWORD desired = GENERIC_WRITE | DELETE | (access == Access::ReadWrite ? GENERIC_READ : 0);
    const bool marked = access == Access::WriteOnly && UnnamedAllowed();
    const bool namedAfterFinal = !marked && !finalName.empty();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = namedAfterFinal ? HiddenNameFor(finalName, LetterCase::Folded) : HiddenName();
        const std::optional<std::wstring> path = windows::EntryPath(folder.systemPath(), name);
        if (!path)
            break;
        if (namedAfterFinal)
            DeleteFileW(path->c_str()); // a killed run's, never a live one's
        const HANDLE handle =
            CreateFileW(path->c_str(), desired, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            // Windows has no file without a name; one marked for deletion until it is published leaves
            // nothing behind either. A file that another reader follows stays unmarked: a marked file
            // cannot be opened again.
            if (marked && MarkForDeletion(handle, true))
                pending.m_way = Way::Unnamed;
            pending.m_file = File::Adopt(windows::DescriptorOwning(handle));
            if (pending.m_file.isOpen())
                pending.m_hiddenName = std::move(name);
            break;
        }
        if (SetErrnoFromLastError() != EEXIST || namedAfterFinal)
            break;
    }
    pending.m_error = pending.m_file.isOpen() ? 0 : errno;
    return pending;
}

PendingFile PendingFile::CreateNamed(const Folder& folder, const std::string& name, mode_t)
{
    PendingFile pending;
    pending.m_folder = &folder;
    pending.m_way = Way::HiddenName;
    if (const std::optional<std::wstring> path = windows::EntryPath(folder.systemPath(), name)) {
        const HANDLE handle = CreateFileW(path->c_str(), GENERIC_WRITE | DELETE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr); // moved out as it is: not hidden
        if (handle != INVALID_HANDLE_VALUE) {
            pending.m_file = File::Adopt(windows::DescriptorOwning(handle));
            if (pending.m_file.isOpen())
                pending.m_hiddenName = name;
        } else {
            SetErrnoFromLastError();
        }
    }
    pending.m_error = pending.m_file.isOpen() ? 0 : errno;
    return pending;
}

std::string PendingFile::keepHiddenName()
{
    m_file.close();
    m_published = true; // nothing for discard() to remove
    return std::exchange(m_hiddenName, {});
}

int PendingFile::LinkNamed(const Folder&, const std::string&, const Folder&, const std::string&)
{
    return EOPNOTSUPP; // the step moves the file instead
}

bool PendingFile::LinksGainFromThreads(const Folder&)
{
    return false;
}

bool PendingFile::linkUnder(const std::string&)
{
    return false; // no unnamed files here, so nothing is ever linked
}

PendingFile::Publication PendingFile::publishReplacing(const std::string& name, const std::function<bool()>& mayReplace)
{
    const std::optional<std::wstring> path = windows::EntryPath(m_folder->systemPath(), name);
    if (!path)
        return failed(errno);
    if (mayReplace && !mayReplace())
        return Publication::Refused;
    const std::optional<std::wstring> from = windows::EntryPath(m_folder->systemPath(), m_hiddenName);
    if (!from)
        return failed(errno);
    const HANDLE handle = HandleOf(m_file.descriptor());
    if (m_way == Way::Unnamed && !MarkForDeletion(handle, false))
        return failed(errno);
    Unhide(handle);
    if (!RenameHandle(handle, *from, *path, true)) {
        // A read-only file under the name refuses to be replaced; take it away first, as the other systems do.
        const DWORD attributes = GetFileAttributesW(path->c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) == 0 ||
            (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
            !SetFileAttributesW(path->c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY}) ||
            !RenameHandle(handle, *from, *path, true)) {
            const int error = errno;
            if (m_way == Way::Unnamed)
                MarkForDeletion(handle, true); // still pending: gone again however the process ends
            return failed(error);
        }
    }
    m_hiddenName.clear();
    m_published = true;
    if (const HANDLE again = WithoutDeleteAccess(handle); again != INVALID_HANDLE_VALUE)
        m_file = File::Adopt(windows::DescriptorOwning(again));
    return Publication::Published;
}

int PendingFile::publishInto(const Folder& folder, const std::string& name)
{
    switch (publishWithoutReplacingIn(folder, name)) {
    case Publication::Published:
        return 0;
    case Publication::NameTaken:
        return EEXIST;
    case Publication::Refused:
    case Publication::Failed:
        break;
    }
    return m_error != 0 ? m_error : EIO;
}

PendingFile::Publication PendingFile::publishWithoutReplacing(const std::string& name)
{
    return publishWithoutReplacingIn(*m_folder, name);
}

// A rename of the open file moves it into another folder of the volume as well.
PendingFile::Publication PendingFile::publishWithoutReplacingIn(const Folder& folder, const std::string& name)
{
    const std::optional<std::wstring> path = windows::EntryPath(folder.systemPath(), name);
    if (!path)
        return failed(errno);
    const std::optional<std::wstring> from = windows::EntryPath(m_folder->systemPath(), m_hiddenName);
    if (!from)
        return failed(errno);
    const HANDLE handle = HandleOf(m_file.descriptor());
    if (m_way == Way::Unnamed && !MarkForDeletion(handle, false))
        return failed(errno);
    Unhide(handle);
    // The rename refuses an existing name in the same step that would take it.
    if (!RenameHandle(handle, *from, *path, false)) {
        const int error = errno;
        if (m_way == Way::Unnamed)
            MarkForDeletion(handle, true); // still pending: gone again however the process ends
        return error == EEXIST ? Publication::NameTaken : failed(error);
    }
    m_hiddenName.clear();
    m_published = true;
    if (const HANDLE again = WithoutDeleteAccess(handle); again != INVALID_HANDLE_VALUE)
        m_file = File::Adopt(windows::DescriptorOwning(again));
    return Publication::Published;
}

void PendingFile::discard()
{
    if (!m_published && !m_hiddenName.empty() && m_folder && m_file.isOpen()) {
        // Deleted through the open handle: no other program can take the name in between.
        FILE_DISPOSITION_INFO disposition{};
        disposition.DeleteFile = TRUE;
        if (SetFileInformationByHandle(HandleOf(m_file.descriptor()), FileDispositionInfo, &disposition,
                                       sizeof disposition))
            m_hiddenName.clear();
    }
    m_file.close();
    if (!m_published && !m_hiddenName.empty() && m_folder)
        if (const std::optional<std::wstring> path = windows::EntryPath(m_folder->systemPath(), m_hiddenName))
            DeleteFileW(path->c_str());
    m_hiddenName.clear();
}

} // namespace pelk::platform
