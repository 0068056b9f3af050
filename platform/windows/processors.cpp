/*
 * Counts the processors this process may run on from the bits of its affinity mask, else the
 * hardware count, else 1, so never 0.
 */
#include "platform/processors.h"

#include <bit>
#include <thread>

#include <windows.h>

namespace pelk::platform {

unsigned AvailableProcessors()
{
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0)
        return static_cast<unsigned>(std::popcount(static_cast<std::uint64_t>(process)));
    const unsigned reported = std::thread::hardware_concurrency();
    return reported > 0 ? reported : 1;
}

} // namespace pelk::platform
