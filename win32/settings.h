#pragma once

// The four settings that survive a run, as DWORD values in the per-user registry key
// HKEY_CURRENT_USER\Software\NLQ\PELK, where Windows programs keep theirs (the company's key, then the
// product's). A value that is missing or not a DWORD reads as its default; write failures are ignored.

#include <cstdint>

namespace pelk::win32::settings {

inline constexpr const wchar_t* kX = L"X";               // left edge of the main window, signed
inline constexpr const wchar_t* kY = L"Y";               // top edge of the main window, signed
inline constexpr const wchar_t* kUserSize = L"USERSIZE"; // the user's own piece size, unsigned
inline constexpr const wchar_t* kSize = L"SIZE";         // index of the selected piece-size item

inline constexpr std::int32_t kDefaultX = 0;
inline constexpr std::int32_t kDefaultY = 0;
inline constexpr std::uint32_t kDefaultUserSize = 1;
inline constexpr std::int32_t kDefaultSize = 0;

std::uint32_t ReadUInt(const wchar_t* entry, std::uint32_t defaultValue);
std::int32_t ReadInt(const wchar_t* entry, std::int32_t defaultValue);
void WriteUInt(const wchar_t* entry, std::uint32_t value);
void WriteInt(const wchar_t* entry, std::int32_t value);

} // namespace pelk::win32::settings
