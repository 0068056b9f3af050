#pragma once

// Version information; the same in both languages.

namespace pelk::res {

inline constexpr const char* kFileVersion = "1, 0, 0, 1";
inline constexpr const char* kProductVersion = "1, 0, 0, 1";
inline constexpr const char* kVersionNumber = "1.0.0.1";
inline constexpr const char* kInternalName = "PELK";

} // namespace pelk::res
