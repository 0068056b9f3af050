#pragma once

// Copying bytes from one open file into another: in the kernel where the system can copy between the two
// files (copy_file_range), otherwise read into a buffer and written from it. Windows always takes the
// buffer.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "file_system.h"

namespace pelk::platform {

// How one copy ended.
struct CopyOutcome {
    enum class Stop {
        Complete,    // every byte asked for is in the output
        SourceEnded, // the source held fewer bytes than asked for
        ReadFailed,
        WriteFailed,
    };
    Stop stop = Stop::Complete;
    std::size_t moved = 0; // bytes that reached the output (whose offset advanced by as many)
    int error = 0;         // the errno of the failing read or write
};

// One copier serves one thread's run of copies. Where the kernel cannot copy between two files (another
// file system, a pipe or device, a kernel without the call) it says so at once, and every later copy of
// this copier goes through its buffer. When an in-kernel copy fails the rest of that copy goes through the
// buffer too, whose calls tell whether the read or the write failed.
class FileCopier {
public:
    enum class Method { InKernel, ThroughBuffer };

    // `bufferSize`: the bytes read and written per call through the buffer, which is made when first needed.
    explicit FileCopier(Method method, std::size_t bufferSize);

    // Copies `count` bytes from `from`'s offset to `to`'s offset, advancing both. A copy that stops early
    // leaves in `to` the source's bytes it moved (`moved`), nothing else.
    CopyOutcome copy(File& from, File& to, std::size_t count);
    // Copies `count` bytes read from `from` at `fromOffset`, leaving its offset alone (several threads may copy
    // from one source), to `to`'s offset.
    CopyOutcome copyAt(const File& from, std::uint64_t fromOffset, File& to, std::size_t count);

    // The method the next copy starts with.
    Method method() const { return m_method; }

private:
    // `Source` reads the source at its offset or at one of its own (file_copy.cpp).
    template <typename Source> CopyOutcome copyFrom(Source& source, File& to, std::size_t count);
    template <typename Source>
    CopyOutcome copyThroughBuffer(Source& source, File& to, std::size_t count, std::size_t moved);

    Method m_method;
    std::size_t m_bufferSize;
    std::unique_ptr<char[]> m_buffer;
};

} // namespace pelk::platform
