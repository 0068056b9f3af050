#pragma once

// The settings that survive a run, each a 32-bit value. One that is missing, not a number or out of
// 32-bit range reads as its default; write failures are ignored. Where they are kept is the front end's
// choice: it gives the model a Store.

#include <cstdint>

namespace pelk::settings {

inline constexpr const char* kX = "X";               // left edge of the main window, signed
inline constexpr const char* kY = "Y";               // top edge of the main window, signed
inline constexpr const char* kUserSize = "USERSIZE"; // the user's own piece size, unsigned
inline constexpr const char* kSize = "SIZE";         // index of the selected piece-size item
// A division's extra files: the checksum file (1) or not (0), and the recovery files, as a count of pieces
// or a percentage of them in thousandths (12.5% is 12500); none when both are 0.
inline constexpr const char* kChecksum = "CHECKSUM";
inline constexpr const char* kRecoveryPieces = "RECOVERY";
inline constexpr const char* kRecoveryPercent = "RECOVERYPERCENT";

inline constexpr std::int32_t kDefaultX = 0;
inline constexpr std::int32_t kDefaultY = 0;
inline constexpr std::uint32_t kDefaultUserSize = 1;
inline constexpr std::int32_t kDefaultSize = 0;
inline constexpr std::int32_t kDefaultChecksum = 1;
inline constexpr std::uint32_t kDefaultRecoveryPieces = 0;
inline constexpr std::uint32_t kDefaultRecoveryPercent = 0;

class Store {
public:
    virtual ~Store() = default;
    virtual std::int32_t readInt(const char* entry, std::int32_t defaultValue) const = 0;
    virtual std::uint32_t readUInt(const char* entry, std::uint32_t defaultValue) const = 0;
    virtual void writeInt(const char* entry, std::int32_t value) = 0;
    virtual void writeUInt(const char* entry, std::uint32_t value) = 0;
};

} // namespace pelk::settings
