#pragma once

// How a dialog field that holds an unsigned number is read back (the rule is the model's).

#include <cstdint>
#include <optional>

#include <QStringView>

namespace pelk {

// The number in the first 31 characters of `text`: blanks and tabs around it, an optional "+", decimal
// digits, clamped at 4294967295. Refused (nullopt): a "-", no digits at all, "+0", anything else around it.
std::optional<std::uint32_t> ReadUnsignedField(QStringView text);

} // namespace pelk
