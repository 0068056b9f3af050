/*
 * Answers from the current locale and from the bytes a POSIX name cannot contain.
 */
#include "names.h"

#include <langinfo.h>

namespace pelk::platform {

std::string NamesCodeSet()
{
    const char* codeSet = nl_langinfo(CODESET);
    return codeSet ? codeSet : "";
}

bool SystemCanHoldName(std::string_view name)
{
    // System calls would end the name at a NUL.
    return !name.empty() && name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

} // namespace pelk::platform
