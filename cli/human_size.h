#pragma once

// Byte counts as people read them, in the powers of 1024 the progress line shows: "1.37 MiB".

#include <cstdint>
#include <string>

namespace pelk::cli {

// Down for what there is, so that free space never promises more room than there is and a run shows its
// total only at its end; Up for what is needed.
enum class Rounding { Down, Up };

// Three significant digits in B, KiB, MiB, GiB, TiB, PiB, EiB (two decimals below 10 of a unit, one below
// 100, none from there to 1023): 512 "512 B", 1440000 "1.37 MiB", 6442450944 "6.00 GiB". `terse` writes the
// unit's letter alone: "512", "1.37M".
std::string HumanSize(std::uint64_t bytes, Rounding rounding = Rounding::Down, bool terse = false);

} // namespace pelk::cli
