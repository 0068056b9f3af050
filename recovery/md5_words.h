#pragma once

// The four words of an MD5 state, apart from the rest so that the lane routines' files, built for newer
// processors, include nothing the rest of the program shares.

#include <cstdint>

namespace pelk::recovery {

struct Md5Words {
    std::uint32_t a = 0x67452301;
    std::uint32_t b = 0xefcdab89;
    std::uint32_t c = 0x98badcfe;
    std::uint32_t d = 0x10325476;
};

} // namespace pelk::recovery
