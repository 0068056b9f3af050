#pragma once

// The few POSIX calls the shared test sources make that Windows's C run-time spells differently. Included
// ahead of every test source of the Windows build.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <type_traits>

#include <direct.h>
#include <windows.h>

inline int setenv(const char* name, const char* value, int overwrite)
{
    if (!overwrite && std::getenv(name))
        return 0;
    return _putenv_s(name, value);
}

inline int unsetenv(const char* name)
{
    return _putenv_s(name, "");
}

inline int mkdir(const char* path, int)
{
    return ::_mkdir(path);
}

// Links through the system's calls; names are UTF-8, as everywhere in the program.
inline std::wstring WideOfUtf8(const char* text)
{
    const std::u8string bytes(reinterpret_cast<const char8_t*>(text));
    return std::filesystem::path(bytes).wstring();
}

inline int link(const char* existing, const char* name)
{
    return CreateHardLinkW(WideOfUtf8(name).c_str(), WideOfUtf8(existing).c_str(), nullptr) ? 0 : -1;
}

inline int symlink(const char* target, const char* name)
{
    std::error_code error;
    std::filesystem::create_symlink(std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(target))),
                                    std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(name))), error);
    return error ? -1 : 0;
}

// Lengths past 2 GiB: the run-time's own truncate takes 32 bits.
template <typename Length>
    requires std::is_integral_v<Length>
int truncate(const char* path, Length length)
{
    std::error_code error;
    std::filesystem::resize_file(std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(path))),
                                 static_cast<std::uintmax_t>(length), error);
    return error ? -1 : 0;
}
