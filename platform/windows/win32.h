#pragma once

// What the Windows platform files share: names converted between UTF-8 and the system's UTF-16, long-path
// forms, the system's errors as errno values, and times.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include <windows.h>

#include "platform/file_system.h"

namespace pelk::platform::windows {

// UTF-16 of UTF-8 `text`; empty (errno EILSEQ) when the bytes are not UTF-8.
std::optional<std::wstring> Widen(std::string_view text);
// UTF-8 of UTF-16 `text` (an unpaired surrogate becomes U+FFFD).
std::string Narrow(std::wstring_view text);

// Whether Windows can hold `name` as one entry: not a device name (CON, PRN, AUX, NUL, COM0-9, LPT0-9, with
// or without an extension), no trailing dot or space, none of < > : " / \ | ? * or control characters.
bool IsHoldableName(std::wstring_view name);

// The absolute long-path form (\\?\C:\..., \\?\UNC\server\...) of `path`, its last component checked with
// IsHoldableName. Empty with errno set (kNameNotHoldable for a refused name) when it cannot be made.
std::optional<std::wstring> SystemPath(const std::string& path);
// The UTF-16 of `name`, which must be one holdable component; empty with errno set when it is not.
std::optional<std::wstring> EntryName(const std::string& name);
// `folder` (a SystemPath) joined with the entry `name`, which must be one holdable component.
std::optional<std::wstring> EntryPath(const std::wstring& folder, const std::string& name);

// errno for a system error code.
int ErrnoOf(DWORD error);
// Sets errno from GetLastError() and returns it.
int SetErrnoFromLastError();

timespec TimespecOf(const FILETIME& time);
timespec TimespecOf(const LARGE_INTEGER& time);
FILETIME FiletimeOf(const timespec& time);

// ReadFile at `offset` without the completion notice that ReadFile sends after every read at an offset (in
// case a completion port waits for it): under Wine each notice is a request to its server and back.
// Sets the last error as ReadFile does (ERROR_HANDLE_EOF at the end of the file).
bool ReadFileAt(HANDLE handle, void* buffer, DWORD count, std::uint64_t offset, DWORD* read);

// Renames the entry `from` of the folder `folder` to `to` in the folder `target`, replacing an entry there
// or not: 0, or the errno of the failing call. Both names are resolved against the folders' handles.
int RenameEntry(HANDLE folder, const std::wstring& from, HANDLE target, const std::wstring& to, bool replace);

// What the open `handle` shows of its file. `volumeSerial`, when the caller knows the volume the file is on,
// saves asking the system for it: under Wine that question goes to its mount manager, another process.
std::optional<FileInfo> InfoOfHandle(HANDLE handle, std::optional<DWORD> volumeSerial = std::nullopt);

// The volume serial numbers of descriptors opened through a folder, whose volume the folder knows, so that
// their status need not ask for it. Remembered when opened, forgotten when closed (before the number is
// given to another descriptor).
void RememberVolume(int fd, DWORD volumeSerial);
std::optional<DWORD> RememberedVolume(int fd);
void ForgetVolume(int fd);

// The handle behind a C run-time descriptor.
HANDLE HandleOf(int fd);
// A C run-time descriptor that owns `handle` (closed with it), -1 with errno set when none can be made.
int DescriptorOwning(HANDLE handle);

} // namespace pelk::platform::windows
