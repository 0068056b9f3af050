/*
 * Answers with a constant: no locale or code page is consulted.
 */
#include "platform/code_set.h"

namespace pelk::platform {

std::string NamesCodeSet()
{
    return "UTF-8";
}

} // namespace pelk::platform
