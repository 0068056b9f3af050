#include "settings.h"

#include "win32/wide.h"
#include "win32/windows_api.h"

namespace pelk::win32 {
namespace {

constexpr const wchar_t* kKey = L"Software\\NLQ\\PELK";

// Opening creates the key when it is missing, as the first start finds it.
HKEY OpenKey()
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

} // namespace

std::uint32_t RegistryStore::readUInt(const char* entry, std::uint32_t defaultValue) const
{
    HKEY key = OpenKey();
    if (key == nullptr)
        return defaultValue;
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    const LONG result =
        RegQueryValueExW(key, Widen(entry).c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_DWORD || size != sizeof value)
        return defaultValue;
    return value;
}

std::int32_t RegistryStore::readInt(const char* entry, std::int32_t defaultValue) const
{
    return static_cast<std::int32_t>(readUInt(entry, static_cast<std::uint32_t>(defaultValue)));
}

void RegistryStore::writeUInt(const char* entry, std::uint32_t value)
{
    HKEY key = OpenKey();
    if (key == nullptr)
        return;
    const DWORD data = value;
    RegSetValueExW(key, Widen(entry).c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
    RegCloseKey(key);
}

void RegistryStore::writeInt(const char* entry, std::int32_t value)
{
    writeUInt(entry, static_cast<std::uint32_t>(value));
}

} // namespace pelk::win32
