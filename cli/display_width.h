#pragma once

// How many terminal columns UTF-8 text takes: East Asian wide and full-width characters take two.

#include <cstddef>
#include <string_view>

namespace pelk::cli {

std::size_t DisplayWidth(std::string_view utf8);

// The longest start of `utf8` that takes at most `columns` columns, cut between characters.
std::string_view FitToWidth(std::string_view utf8, std::size_t columns);

} // namespace pelk::cli
