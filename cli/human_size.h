#pragma once

// Byte counts as people read them: "1.2 GB".

#include <cstdint>
#include <string>

namespace pelk::cli {

// In powers of 1000 (kB MB GB TB PB EB, as the size grammar reads them), rounded up as df does: one decimal
// below 10 of a unit, none from 10 on: 999 "999 B", 1234567 "1.3 MB", 248692576256 "249 GB".
std::string HumanSize(std::uint64_t bytes);

} // namespace pelk::cli
