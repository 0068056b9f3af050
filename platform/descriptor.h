#pragma once

// Calls on a bare descriptor that the engine's reader threads make on a copy of a run's open file.

#include <cstddef>
#include <cstdint>

namespace pelk::platform {

// What a read or a write on a descriptor moved, and the errno of the failure that stopped it (0: none).
struct Moved {
    std::size_t bytes = 0;
    int error = 0;
};

// A second descriptor for the same open file, closed on exec; -1 (errno set) when it cannot be made. A read
// at an offset through the copy never disturbs what the original reads or writes next.
int DuplicateDescriptor(int fd);
void CloseDescriptor(int fd);
// One read of up to `count` bytes at `offset`, the descriptor's own offset left alone; the bytes read, 0 at
// the end of the file, -1 with errno set. An interrupted call is retried.
std::ptrdiff_t ReadAt(int fd, void* buffer, std::size_t count, std::uint64_t offset);
// How many descriptors this process may hold open at once.
std::size_t DescriptorLimit();

} // namespace pelk::platform
