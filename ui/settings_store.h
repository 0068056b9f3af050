#pragma once

// The settings of model/settings.h, kept in QSettings("NLQ", "PELK") (on Linux ~/.config/NLQ/PELK.conf).

#include <cstdint>

#include "model/settings.h"

namespace pelk::settings {

std::int32_t ReadInt(const char* entry, std::int32_t defaultValue);
std::uint32_t ReadUInt(const char* entry, std::uint32_t defaultValue);
void WriteInt(const char* entry, std::int32_t value);
void WriteUInt(const char* entry, std::uint32_t value);

// The same store, for the window's model.
Store& QtStore();

} // namespace pelk::settings
