#pragma once

#include <cstddef>
#include <memory>

#include "platform/file_system.h"

namespace pelk {

// Moves blocks from one open file to another through the one block buffer that serves a whole run.
class BlockTransfer {
public:
    enum class Outcome { Moved, ReadFailed, WriteFailed };

    BlockTransfer();

    // Reads `count` bytes from `from`, then writes them to `to`. A short read writes nothing, so bytes that
    // were not read never reach `to`.
    Outcome move(platform::File& from, platform::File& to, std::size_t count);

private:
    std::unique_ptr<char[]> m_buffer;
};

} // namespace pelk
