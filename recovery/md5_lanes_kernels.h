#pragma once

// The processor-specific lane routines of md5_lanes.cpp, each in a file built for its instruction set alone.

#include <cstddef>
#include <cstdint>

#include "md5_words.h"

namespace pelk::recovery::md5 {

void CompressEight(Md5Words* states, const std::uint8_t* const* data, std::size_t count, std::size_t blocks);
void CompressSixteen(Md5Words* states, const std::uint8_t* const* data, std::size_t count, std::size_t blocks);

} // namespace pelk::recovery::md5
