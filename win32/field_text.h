#pragma once

#include <cstddef>
#include <string>

namespace pelk::win32 {

// The first `limit` bytes of the UTF-8 `name`, cut between whole characters: a name read into room of a
// fixed size.
std::string LimitBytes(std::string name, std::size_t limit);

} // namespace pelk::win32
