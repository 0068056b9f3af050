#pragma once

// Texts of a form's fields read into room of a fixed size.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pelk::model {

// The first `limit` bytes of `name`; where the name is UTF-8 the cut keeps whole characters.
std::string LimitBytes(std::string name, std::size_t limit);

// The number a field for an unsigned number holds, read from the first 31 characters of its UTF-8 text:
// blanks and tabs around it, an optional "+", decimal digits, clamped at 4294967295. Refused (nullopt): a
// "-", no digits at all, "+0", anything else around it.
std::optional<std::uint32_t> ReadUnsignedField(std::string_view text);

} // namespace pelk::model
