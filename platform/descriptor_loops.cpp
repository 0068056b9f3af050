// What loops over the system's one-call reads and writes is the same on every system.

#include <cerrno>

#include "platform/descriptor.h"

namespace pelk::platform {

Moved WriteAll(int fd, const void* buffer, std::size_t count)
{
    const auto* bytes = static_cast<const char*>(buffer);
    Moved moved;
    while (moved.bytes < count) {
        const Moved wrote = WriteSome(fd, bytes + moved.bytes, count - moved.bytes);
        if (wrote.bytes == 0) {
            moved.error = wrote.error != 0 ? wrote.error : EIO;
            break;
        }
        moved.bytes += wrote.bytes;
    }
    return moved;
}

} // namespace pelk::platform
