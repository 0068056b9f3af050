/*
 * Translates between the portable code's forms (UTF-8 names, errno, timespec, descriptors) and
 * those of Win32 and the native NT calls. A path is widened, made absolute, has its last component
 * checked and then gets the long-path prefix; an entry name gets the widening and the check only,
 * since it is used relative to a folder. System error codes become errno values through ErrnoOf.
 * The one state shared between calls is the map from descriptor to volume serial, which a mutex
 * guards.
 */
#include "win32.h"

#include <cerrno>
#include <cstring>
#include <cwctype>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <io.h>

#include "platform/file_system.h"

#include <winternl.h>

// ntdll has it; the headers of this toolchain do not declare it.
extern "C" NTSTATUS NTAPI NtReadFile(HANDLE file, HANDLE event, PIO_APC_ROUTINE apc, PVOID apcContext,
                                     PIO_STATUS_BLOCK status, PVOID buffer, ULONG length, PLARGE_INTEGER offset,
                                     PULONG key);

namespace pelk::platform::windows {
namespace {

bool Succeeded(NTSTATUS status)
{
    return status >= 0;
}

// Sets the last error of a failed native call, as the Win32 calls do.
bool FailedWith(NTSTATUS status)
{
    SetLastError(RtlNtStatusToDosError(status));
    return false;
}

// The result points into `text` without copying it, so `text` must outlive it and stay unchanged.
// Length counts bytes in 16 bits: 0x7fff characters make 65534 bytes, the most that fits, and
// RenameEntry refuses longer names before it calls this.
UNICODE_STRING CountedString(const std::wstring& text)
{
    UNICODE_STRING counted;
    counted.Length = static_cast<USHORT>(text.size() * sizeof(wchar_t));
    counted.MaximumLength = counted.Length;
    counted.Buffer = const_cast<wchar_t*>(text.data());
    return counted;
}

// FILETIME counts 100 ns from 1601; timespec seconds from 1970.
constexpr std::int64_t kTicksPerSecond = 10'000'000;
// The 11,644,473,600 seconds from 1601 to 1970, in ticks.
constexpr std::int64_t kEpochTicks = 116'444'736'000'000'000;

bool IsDeviceName(std::wstring_view name)
{
    // The part before the first dot, trailing spaces dropped, decides: "con.txt" and "NUL " are devices too.
    std::wstring_view stem = name.substr(0, name.find(L'.'));
    while (!stem.empty() && stem.back() == L' ')
        stem.remove_suffix(1);
    std::wstring upper;
    for (const wchar_t c : stem)
        upper += static_cast<wchar_t>(std::towupper(c));
    for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"})
        if (upper == device)
            return true;
    // Exactly four characters: "com1.txt" has the stem "com1" and is a device, while "COM10" and
    // "COM" are ordinary names.
    if (upper.size() == 4 && (upper.starts_with(L"COM") || upper.starts_with(L"LPT"))) {
        const wchar_t digit = upper[3];
        // Superscript one, two and three count as digits here.
        return (digit >= L'0' && digit <= L'9') || digit == L'\u00b9' || digit == L'\u00b2' || digit == L'\u00b3';
    }
    return false;
}

} // namespace

std::optional<std::wstring> Widen(std::string_view text)
{
    // MultiByteToWideChar fails for a length of 0, which would be reported below as malformed
    // text.
    if (text.empty())
        return std::wstring();
    const int size = static_cast<int>(text.size());
    // The first call only measures, the second fills. MB_ERR_INVALID_CHARS makes malformed bytes
    // fail; without it they would be replaced, and two different names could become one.
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (length <= 0) {
        errno = EILSEQ;
        return std::nullopt;
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), length);
    // A null inside the name would end it early in calls that take a terminated string, and they
    // would act on another, shorter name.
    if (wide.find(L'\0') != std::wstring::npos) {
        errno = EINVAL;
        return std::nullopt;
    }
    return wide;
}

std::string Narrow(std::wstring_view text)
{
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    // A failed measurement gives an empty string, as there is no error result here.
    std::string narrow(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

bool IsHoldableName(std::wstring_view name)
{
    if (name.empty() || name == L"." || name == L"..")
        return false;
    // Win32 path handling drops trailing dots and spaces, so "a." would quietly reach the entry
    // "a".
    if (name.back() == L'.' || name.back() == L' ')
        return false;
    // Besides being refused by the file system, some of these change the meaning: a separator
    // makes two components, and "a:b" names a stream of the file "a".
    for (const wchar_t c : name)
        if (c < 32 || std::wstring_view(L"<>:\"/\\|?*").find(c) != std::wstring_view::npos)
            return false;
    return !IsDeviceName(name);
}

std::optional<std::wstring> SystemPath(const std::string& path)
{
    std::optional<std::wstring> wide = Widen(path);
    if (!wide)
        return std::nullopt;
    if (wide->empty()) {
        errno = ENOENT;
        return std::nullopt;
    }
    // A path already in long form is taken as it stands: neither made absolute nor checked with
    // IsHoldableName.
    if (wide->starts_with(L"\\\\?\\"))
        return wide;
    // Given no buffer, the call returns the length with the terminating null. The second call
    // returns it without, so the resize cuts that null off.
    const DWORD length = GetFullPathNameW(wide->c_str(), 0, nullptr, nullptr);
    if (length == 0) {
        SetErrnoFromLastError();
        return std::nullopt;
    }
    std::wstring full(length, L'\0');
    const DWORD written = GetFullPathNameW(wide->c_str(), length, full.data(), nullptr);
    full.resize(written);
    // The last component as typed: GetFullPathNameW drops trailing dots and spaces, which must be refused.
    const std::size_t cut = wide->find_last_of(L"/\\");
    // A path that ends in a separator leaves this empty, and the check is skipped: "C:/a/" names a
    // folder.
    std::wstring_view last = cut == std::wstring::npos ? std::wstring_view(*wide) : std::wstring_view(*wide).substr(cut + 1);
    if ((last.size() == 2 && last[1] == L':') || last == L"." || last == L"..")
        last = {}; // a folder ("D:" alone names a drive's current one)
    if (!last.empty() && !IsHoldableName(last)) {
        errno = kNameNotHoldable;
        return std::nullopt;
    }
    // The two leading backslashes give way to the prefix: \\server\share\a becomes
    // \\?\UNC\server\share\a.
    if (full.starts_with(L"\\\\"))
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

std::optional<std::wstring> EntryName(const std::string& name)
{
    std::optional<std::wstring> wide = Widen(name);
    if (!wide)
        return std::nullopt;
    if (wide->empty() || *wide == L"." || *wide == L".." || !IsHoldableName(*wide)) {
        // An empty name or one with a separator cannot be an entry of a folder, so it counts as
        // not found. The others, "." and ".." among them, are names that Windows will not hold.
        errno = wide->empty() || wide->find_first_of(L"/\\") != std::wstring::npos ? ENOENT : kNameNotHoldable;
        return std::nullopt;
    }
    return wide;
}

std::optional<std::wstring> EntryPath(const std::wstring& folder, const std::string& name)
{
    const std::optional<std::wstring> wide = EntryName(name);
    if (!wide)
        return std::nullopt;
    // A drive's root, \\?\C:\, already ends in a backslash. The system does not tidy paths with
    // this prefix, so a doubled separator would stay in the path.
    return folder.ends_with(L'\\') ? folder + *wide : folder + L'\\' + *wide;
}

// Several system codes share one errno, and a code not listed becomes EIO. A name refused by the
// system gives kNameNotHoldable, the same value as one refused by the checks above, so callers
// handle both alike. A sharing violation gives EBUSY, which keeps a file in use apart from a lack
// of permission (EACCES).
int ErrnoOf(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_CURRENT_DIRECTORY:
    case ERROR_LOCK_VIOLATION:
        return EACCES;
    case ERROR_SHARING_VIOLATION:
        return EBUSY;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
        return kNameNotHoldable;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ERROR_DIR_NOT_EMPTY:
        return ENOTEMPTY;
    case ERROR_NOT_SAME_DEVICE:
        return EXDEV;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
        return EPIPE;
    case ERROR_OPERATION_ABORTED:
        return EINTR;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION:
        return ENOTSUP;
    case ERROR_INVALID_PARAMETER:
        return EINVAL;
    case ERROR_INVALID_HANDLE:
        return EBADF;
    default:
        return EIO;
    }
}

// Call it straight after the failed call, since a further system call may replace the last error.
int SetErrnoFromLastError()
{
    errno = ErrnoOf(GetLastError());
    return errno;
}

timespec TimespecOf(const FILETIME& time)
{
    // The halves are joined one by one because a FILETIME is aligned to 4 bytes only, and a cast
    // to a 64-bit integer would assume 8.
    LARGE_INTEGER ticks;
    ticks.LowPart = time.dwLowDateTime;
    ticks.HighPart = static_cast<LONG>(time.dwHighDateTime);
    return TimespecOf(ticks);
}

timespec TimespecOf(const LARGE_INTEGER& time)
{
    // Zero is taken as no time given and becomes the zero timespec, not a date in 1601.
    if (time.QuadPart == 0)
        return {};
    const std::int64_t ticks = time.QuadPart - kEpochTicks;
    std::int64_t seconds = ticks / kTicksPerSecond;
    std::int64_t rest = ticks % kTicksPerSecond;
    // Division rounds toward zero, but tv_nsec must not be negative. One tick before 1970 gives
    // seconds 0 and rest -1, which become -1 and 9,999,999: tv_nsec is then 999,999,900.
    if (rest < 0) {
        rest += kTicksPerSecond;
        --seconds;
    }
    timespec result{};
    result.tv_sec = static_cast<time_t>(seconds);
    result.tv_nsec = static_cast<long>(rest * 100);
    return result;
}

// The reverse of TimespecOf, rounding nanoseconds down to whole ticks: 250 ns gives 2. A zero
// FILETIME does not survive the round trip; it returns as kEpochTicks.
FILETIME FiletimeOf(const timespec& time)
{
    const std::int64_t ticks =
        static_cast<std::int64_t>(time.tv_sec) * kTicksPerSecond + time.tv_nsec / 100 + kEpochTicks;
    FILETIME result;
    result.dwLowDateTime = static_cast<DWORD>(ticks & 0xffffffff);
    result.dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(ticks) >> 32);
    return result;
}

bool ReadFileAt(HANDLE handle, void* buffer, DWORD count, std::uint64_t offset, DWORD* read)
{
    IO_STATUS_BLOCK io{};
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offset);
    *read = 0;
    // No event and no context: nothing to signal, nothing to queue. The handle is synchronous, so the call
    // returns when the bytes are there.
    const NTSTATUS status = NtReadFile(handle, nullptr, nullptr, nullptr, &io, buffer, count, &at, nullptr);
    // A read that starts at the end of the file fails here with *read still 0. One that reaches
    // the end part-way succeeds, with *read below `count`.
    if (!Succeeded(status))
        return FailedWith(status);
    *read = static_cast<DWORD>(io.Information);
    return true;
}

int RenameEntry(HANDLE folder, const std::wstring& from, HANDLE target, const std::wstring& to, bool replace)
{
    if (from.size() > 0x7fff || to.size() > 0x7fff)
        return ENAMETOOLONG;
    UNICODE_STRING fromName = CountedString(from);
    OBJECT_ATTRIBUTES attributes;
    // `from` is looked up relative to the open folder, so the folder's own path plays no part,
    // even if it is renamed meanwhile. Letter case is ignored, as in ordinary Win32 opens.
    InitializeObjectAttributes(&attributes, &fromName, OBJ_CASE_INSENSITIVE, folder, nullptr);
    IO_STATUS_BLOCK io{};
    HANDLE entry = nullptr;
    // The entry itself, a link not followed; opened for nothing but the rename.
    NTSTATUS status = NtOpenFile(&entry, DELETE | SYNCHRONIZE, &attributes, &io,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_REPARSE_POINT);
    if (!Succeeded(status))
        return ErrnoOf(RtlNtStatusToDosError(status));
    const std::size_t nameBytes = to.size() * sizeof(wchar_t);
    // Wine refuses a buffer shorter than the structure, whatever the name's length.
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFORMATION) + nameBytes);
    auto* rename = reinterpret_cast<FILE_RENAME_INFORMATION*>(buffer.data());
    rename->ReplaceIfExists = replace ? TRUE : FALSE;
    rename->RootDirectory = target;
    // In bytes and without a terminating null: a name of 5 characters gives 10.
    rename->FileNameLength = static_cast<ULONG>(nameBytes);
    std::memcpy(rename->FileName, to.data(), nameBytes);
    status = NtSetInformationFile(entry, &io, rename, static_cast<ULONG>(buffer.size()), FileRenameInformation);
    // The outcome is in `status`, not in the last error, so closing first cannot disturb it.
    NtClose(entry);
    return Succeeded(status) ? 0 : ErrnoOf(RtlNtStatusToDosError(status));
}

namespace {

struct RememberedVolumes {
    std::mutex mutex;
    std::unordered_map<int, DWORD> serials;
};

// Built on first use, so it is ready even for a call made while other statics are being
// initialized.
RememberedVolumes& Volumes()
{
    static RememberedVolumes volumes;
    return volumes;
}

} // namespace

void RememberVolume(int fd, DWORD volumeSerial)
{
    // The result of a failed open can be passed on without a test.
    if (fd < 0)
        return;
    RememberedVolumes& volumes = Volumes();
    const std::lock_guard lock(volumes.mutex);
    // Assignment, not insertion: a serial left under a reused descriptor number is replaced.
    volumes.serials[fd] = volumeSerial;
}

std::optional<DWORD> RememberedVolume(int fd)
{
    RememberedVolumes& volumes = Volumes();
    const std::lock_guard lock(volumes.mutex);
    if (const auto found = volumes.serials.find(fd); found != volumes.serials.end())
        return found->second;
    return std::nullopt;
}

void ForgetVolume(int fd)
{
    RememberedVolumes& volumes = Volumes();
    const std::lock_guard lock(volumes.mutex);
    volumes.serials.erase(fd);
}

HANDLE HandleOf(int fd)
{
    // _get_osfhandle would call the C run-time's invalid parameter handler for a negative
    // descriptor, which can end the program.
    return fd < 0 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

// Takes over `handle` whatever happens: it is closed when no descriptor can be made, so the caller
// must not close it in either case. _O_BINARY keeps the run-time from translating line ends.
int DescriptorOwning(HANDLE handle)
{
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        errno = EMFILE;
    }
    return fd;
}

} // namespace pelk::platform::windows
