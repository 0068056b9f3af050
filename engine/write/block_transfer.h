#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/file_copy.h"
#include "platform/file_system.h"

namespace pelk {

// The block a run reports each pass of: a piece of n bytes takes n / kBlockSize + 1 passes.
inline constexpr std::uint32_t kBlockSize = 60000;

// Moves blocks from one open file to another: in the kernel where the system can copy between the two files,
// otherwise through the one block buffer that serves a whole run (platform/file_copy.h).
//
// move() moves one block at once. A run goes through queue() and flush() instead: in the kernel, queued
// blocks wait until about kQueueLimit bytes are queued, then go over in one call that ends the output on a
// page boundary (the rest stays queued); flush() moves what is left and must end every piece before it
// counts as written. Fewer, larger calls cost less per byte than one per 60,000 bytes, and pieces written in whole
// pages read back faster. The passes a run reports are the same either way; the bytes lag behind the
// positions by at most one queue. Through the buffer queue() is move(): one read and one write per block.
class BlockTransfer {
public:
    using Method = platform::FileCopier::Method;
    // How a move ended, with the errno of the failing call (0 for a source that ended early).
    struct Outcome {
        enum class Kind { Moved, ReadFailed, WriteFailed };
        Kind kind = Kind::Moved;
        int error = 0;

        bool moved() const { return kind == Kind::Moved; }
    };

    static constexpr std::size_t kQueueLimit = std::size_t{1} << 20;

    // The method a new transfer starts with: InKernel, unless the environment variable PELK_COPY is
    // "readwrite" when it is first asked for, or SetDefaultMethod chose otherwise.
    static Method DefaultMethod();
    // Forces the method of transfers created from now on (tests keep the buffer path exercised with it).
    static void SetDefaultMethod(Method method);

    explicit BlockTransfer(Method method = DefaultMethod());

    // Moves `count` bytes, at most one block (kBlockSize), from `from`'s offset to `to`'s offset. A short read
    // leaves `to` as it was before the call, so bytes that were not read never reach it; after a failed write
    // `to` holds an unknown part of the block. When the kernel refuses to copy between these files, this and
    // every later block of the transfer go through the buffer.
    Outcome move(platform::File& from, platform::File& to, std::size_t count);

    // Queues `count` bytes (at most one block) from `from` to `to`; both files must stay open and the same
    // until flush(). A failure of a transfer the queue set off comes back here, as move() would report it: a
    // short read leaves `to` as it was before that transfer, and nothing is queued any more.
    Outcome queue(platform::File& from, platform::File& to, std::size_t count);
    // Moves everything still queued; fails as queue() does.
    Outcome flush();

    // The method the next block uses.
    Method method() const { return m_copier.method(); }

private:
    Outcome transfer(platform::File& from, platform::File& to, std::size_t count);
    Outcome transferQueued(std::size_t count);

    platform::FileCopier m_copier;
    platform::File* m_from = nullptr;
    platform::File* m_to = nullptr;
    std::size_t m_queued = 0;
    std::optional<std::uint64_t> m_toOffset; // known once a queue reached the limit
};

} // namespace pelk
