/*
 * Reads the code set of the locale that setlocale last selected.
 */
#include "code_set.h"

#include <langinfo.h>

namespace pelk::platform {

std::string NamesCodeSet()
{
    const char* codeSet = nl_langinfo(CODESET);
    return codeSet ? codeSet : "";
}

} // namespace pelk::platform
