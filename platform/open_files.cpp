/*
 * Raises the soft descriptor limit once and remembers the result for later calls.
 */
#include "open_files.h"

#include <sys/resource.h>

namespace pelk::platform {
namespace {

constexpr std::size_t kUsualRoom = 1024;

std::size_t RaisedRoom()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return kUsualRoom;
    if (limit.rlim_cur != limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        // A refused raise keeps the old limit: from 1024 of 4096, success gives 4096 and failure
        // 1024.
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    // RLIM_INFINITY is a marker, not a count, so 1048576 is returned instead.
    if (limit.rlim_cur == RLIM_INFINITY)
        return static_cast<std::size_t>(1) << 20;
    return static_cast<std::size_t>(limit.rlim_cur);
}

} // namespace

std::size_t OpenFileRoom()
{
    static const std::size_t room = RaisedRoom();
    return room;
}

} // namespace pelk::platform
