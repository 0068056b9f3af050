#pragma once

// The piece sizes that have names: the window's list items, which the command line reads with the same
// meaning when they are written exactly so, and the largest file FAT32 media hold. The one table of them:
// the window's list, the command line's size reader, its help, its manual page and its completion take it
// from here.

#include <array>
#include <cstdint>
#include <string_view>

namespace pelk {

struct SizeWord {
    std::string_view word; // as the command line reads it (and the window's list shows it)
    std::uint32_t bytes;
    bool inWindowList; // one of the division form's fixed list items, in this order
};

inline constexpr std::array kSizeWords{
    SizeWord{"1.44M", 1440000, true},
    SizeWord{"1.25M", 1250000, true},
    SizeWord{"720K", 720000, true},
    SizeWord{"fat32", 4294967295u, false},
};

// The window's list items, in order.
inline constexpr std::size_t kWindowListSizeCount = 3;
constexpr std::uint32_t WindowListSize(std::size_t index)
{
    return kSizeWords[index].bytes;
}

static_assert(kSizeWords[0].inWindowList && kSizeWords[1].inWindowList && kSizeWords[2].inWindowList &&
              !kSizeWords[3].inWindowList);

} // namespace pelk
