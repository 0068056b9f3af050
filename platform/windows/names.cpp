/*
 * Names are UTF-8 to callers; one is holdable only if it widens and then passes the Windows name
 * check.
 */
#include "platform/names.h"

#include "win32.h"

namespace pelk::platform {

std::string NamesCodeSet()
{
    return "UTF-8";
}

bool SystemCanHoldName(std::string_view name)
{
    const std::optional<std::wstring> wide = windows::Widen(name);
    return wide && windows::IsHoldableName(*wide);
}

} // namespace pelk::platform
