#include "settings.h"

#include "win32/windows_api.h"

namespace pelk::win32::settings {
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

std::uint32_t ReadUInt(const wchar_t* entry, std::uint32_t defaultValue)
{
    HKEY key = OpenKey();
    if (key == nullptr)
        return defaultValue;
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    const LONG result = RegQueryValueExW(key, entry, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_DWORD || size != sizeof value)
        return defaultValue;
    return value;
}

std::int32_t ReadInt(const wchar_t* entry, std::int32_t defaultValue)
{
    return static_cast<std::int32_t>(ReadUInt(entry, static_cast<std::uint32_t>(defaultValue)));
}

void WriteUInt(const wchar_t* entry, std::uint32_t value)
{
    HKEY key = OpenKey();
    if (key == nullptr)
        return;
    const DWORD data = value;
    RegSetValueExW(key, entry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
    RegCloseKey(key);
}

void WriteInt(const wchar_t* entry, std::int32_t value)
{
    WriteUInt(entry, static_cast<std::uint32_t>(value));
}

} // namespace pelk::win32::settings
