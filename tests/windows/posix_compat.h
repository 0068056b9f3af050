#pragma once

// The few POSIX calls the shared test sources make that Windows's C run-time spells differently. Included
// ahead of every test source of the Windows build.

#include <cstdlib>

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
