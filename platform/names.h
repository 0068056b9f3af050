#pragma once

// How the system writes file names, and which it cannot hold.

#include <string>
#include <string_view>

namespace pelk::platform {

// The name of the code set the process's names are written in ("UTF-8", "SHIFT_JIS", ...). On Windows always
// UTF-8: names are converted from the system's UTF-16 into it.
std::string NamesCodeSet();

// Whether the system can hold `name` as one entry of a folder. On Windows not a device name (CON, NUL,
// COM1, ...), nothing with a trailing dot or space or one of < > : " | ? *; elsewhere every name without a
// slash. Calls on a name it cannot hold fail with kNameNotHoldable (file_system.h).
bool SystemCanHoldName(std::string_view name);

} // namespace pelk::platform
