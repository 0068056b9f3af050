#pragma once

#include <cstddef>

namespace pelk::platform {

// How many files the process may hold open at once. The first call raises the soft limit to the hard one,
// so that a run can hold thousands of complete files unnamed until it publishes them together.
std::size_t OpenFileRoom();

} // namespace pelk::platform
