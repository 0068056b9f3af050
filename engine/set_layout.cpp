/*
 * Builds a piece's file name: base, dot, then firstNumber + n - 1, zero-padded to at least digits
 * places.
 */
#include "set_layout.h"

#include <cstdio>

namespace pelk {

std::string PieceName(std::string_view base, const SetLayout& layout, std::int64_t n)
{
    char number[32];
    std::snprintf(number, sizeof number, ".%0*lld", layout.digits, static_cast<long long>(layout.firstNumber + n - 1));
    std::string name(base);
    return name += number;
}

} // namespace pelk
