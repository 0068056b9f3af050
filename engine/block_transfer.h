#pragma once

#include <cstddef>
#include <memory>

#include "platform/file_system.h"

namespace pelk {

// Moves blocks from one open file to another: in the kernel where the system can copy between the two files,
// otherwise through the one block buffer that serves a whole run. Either way one call moves one block, so
// the passes a run reports do not depend on the method.
class BlockTransfer {
public:
    enum class Outcome { Moved, ReadFailed, WriteFailed };
    enum class Method { InKernel, ThroughBuffer };

    // The method a new transfer starts with: InKernel, unless the environment variable PELK_COPY is
    // "readwrite" when it is first asked for, or SetDefaultMethod chose otherwise.
    static Method DefaultMethod();
    // Forces the method of transfers created from now on (tests keep the buffer path exercised with it).
    static void SetDefaultMethod(Method method);

    explicit BlockTransfer(Method method = DefaultMethod());

    // Moves `count` bytes, at most one block (kBlockSize), from `from`'s offset to `to`'s offset. A short read leaves `to` as it was before the
    // call, so bytes that were not read never reach it; after a failed write `to` holds an unknown part of
    // the block. When the kernel refuses to copy between these files, this and every later block of the
    // transfer go through the buffer.
    Outcome move(platform::File& from, platform::File& to, std::size_t count);

    // The method the next block uses.
    Method method() const { return m_method; }

private:
    Outcome moveThroughBuffer(platform::File& from, platform::File& to, std::size_t count,
                              std::size_t alreadyMoved);

    Method m_method;
    std::unique_ptr<char[]> m_buffer;
};

} // namespace pelk
