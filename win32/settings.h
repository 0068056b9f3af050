#pragma once

// The window's settings store on Windows: DWORD values in the per-user registry key
// HKEY_CURRENT_USER\Software\NLQ\PELK, where Windows programs keep theirs (the company's key, then the
// product's). A value that is missing or not a DWORD reads as its default; write failures are ignored.

#include "model/settings.h"

namespace pelk::win32 {

class RegistryStore final : public settings::Store {
public:
    std::int32_t readInt(const char* entry, std::int32_t defaultValue) const override;
    std::uint32_t readUInt(const char* entry, std::uint32_t defaultValue) const override;
    void writeInt(const char* entry, std::int32_t value) override;
    void writeUInt(const char* entry, std::uint32_t value) override;
};

} // namespace pelk::win32
