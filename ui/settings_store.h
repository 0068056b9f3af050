#pragma once

// The four settings that survive a run, in QSettings("NLQ", "PELK") (on Linux ~/.config/NLQ/PELK.conf). Each
// is a 32-bit value; one that is missing, not a number or out of 32-bit range reads as its default. Write
// failures are ignored.

#include <cstdint>

namespace pelk::settings {

inline constexpr const char* kX = "X";               // left edge of the main window, signed
inline constexpr const char* kY = "Y";               // top edge of the main window, signed
inline constexpr const char* kUserSize = "USERSIZE"; // the user's own piece size, unsigned
inline constexpr const char* kSize = "SIZE";         // index of the selected piece-size item

inline constexpr std::int32_t kDefaultX = 0;
inline constexpr std::int32_t kDefaultY = 0;
inline constexpr std::uint32_t kDefaultUserSize = 1;
inline constexpr std::int32_t kDefaultSize = 0;

std::int32_t ReadInt(const char* entry, std::int32_t defaultValue);
std::uint32_t ReadUInt(const char* entry, std::uint32_t defaultValue);
void WriteInt(const char* entry, std::int32_t value);
void WriteUInt(const char* entry, std::uint32_t value);

} // namespace pelk::settings
