#pragma once

namespace pelk::platform {

// The processors this process may run on (its affinity mask), at least 1.
unsigned AvailableProcessors();

} // namespace pelk::platform
