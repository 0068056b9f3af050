#include "descriptor.h"

// The same on every system: each one's ReadAt answers the single reads.

namespace pelk::platform {

Moved ReadFullyAt(int fd, void* buffer, std::size_t count, std::uint64_t offset)
{
    auto* bytes = static_cast<char*>(buffer);
    Moved moved;
    while (moved.bytes < count) {
        const Moved read = ReadAt(fd, bytes + moved.bytes, count - moved.bytes, offset + moved.bytes);
        if (read.bytes == 0) {
            moved.error = read.error;
            break;
        }
        moved.bytes += read.bytes;
    }
    return moved;
}

} // namespace pelk::platform
