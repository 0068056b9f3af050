#pragma once

// The one loop that makes a system call again when a signal cut it short. The handlers of
// platform/interruption.h are installed without SA_RESTART, so that a slow call returns early and a run
// notices a request to stop; every call that is not such a wait goes on where the signal found it.

#include <cerrno>

namespace pelk::platform {

// Calls `call` (a system call that returns a negative value with errno set when it fails) until it ends in
// anything but EINTR, or until `goOn()` says to stop retrying: then the EINTR failure is returned.
template <typename Call, typename GoOn> auto RetryingOnSignal(Call call, GoOn goOn)
{
    for (;;) {
        const auto result = call();
        if (!(result < 0 && errno == EINTR) || !goOn())
            return result;
    }
}

template <typename Call> auto RetryingOnSignal(Call call)
{
    return RetryingOnSignal(call, [] { return true; });
}

} // namespace pelk::platform
