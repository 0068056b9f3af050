#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pelk::platform {

// What the calling user may still write on the volume of `path`, as df counts it: blocks reserved for the
// superuser are not among them, and on Windows a quota is. Empty when the volume cannot be queried.
std::optional<std::uint64_t> UsersFreeBytes(const std::string& path);

} // namespace pelk::platform
