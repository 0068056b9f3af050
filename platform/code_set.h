#pragma once

#include <string>

namespace pelk::platform {

// The name of the code set the process's names are written in ("UTF-8", "SHIFT_JIS", ...). On Windows always
// UTF-8: names are converted from the system's UTF-16 into it.
std::string NamesCodeSet();

} // namespace pelk::platform
