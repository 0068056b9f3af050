#pragma once

// What the shared test sources ask of <sys/resource.h>, which Windows's C run-time has not: the peak memory
// of the process, from the system's own count.

#include <windows.h>

#include <psapi.h>

#define RUSAGE_SELF 0

struct rusage {
    long ru_maxrss; // KiB, as on Linux
};

inline int getrusage(int, rusage* usage)
{
    PROCESS_MEMORY_COUNTERS counters{};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return -1;
    usage->ru_maxrss = static_cast<long>(counters.PeakWorkingSetSize / 1024);
    return 0;
}
