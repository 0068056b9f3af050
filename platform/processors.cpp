/*
 * Counts the calling thread's affinity mask, and asks the C++ library only when that cannot be
 * read.
 */
#include "processors.h"

#include <thread>

#include <sched.h>

namespace pelk::platform {

unsigned AvailableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
    const unsigned reported = std::thread::hardware_concurrency();
    // Zero means the library cannot tell.
    return reported > 0 ? reported : 1;
}

} // namespace pelk::platform
