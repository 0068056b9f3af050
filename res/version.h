#pragma once

// The version, as the program reports it; the same in both languages.

namespace pelk::res {

inline constexpr const char* kVersionNumber = "1.0.0.1";

} // namespace pelk::res
