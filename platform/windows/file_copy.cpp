/*
 * Copies a given number of bytes by alternating one full read and one full write of at most a
 * buffer's size. Both copy methods pass their own read function to one shared loop. The buffer
 * belongs to the copier: the first copy of a nonzero count allocates it, later ones reuse it.
 */
#include "platform/file_copy.h"

#include <algorithm>

namespace pelk::platform {
namespace {

// Windows has no in-kernel copy between two open files: every copy reads into the buffer and writes it out.
template <typename Read>
CopyOutcome CopyThroughBuffer(std::unique_ptr<char[]>& buffer, std::size_t bufferSize, Read read, File& to,
                              std::size_t count)
{
    if (count != 0 && !buffer)
        buffer = std::make_unique<char[]>(bufferSize);
    std::size_t moved = 0;
    while (moved < count) {
        const std::size_t wanted = std::min(count - moved, bufferSize);
        // Bytes of a short read are neither written nor counted: with a buffer of 4, a count of 10
        // and a source of 6, the outcome is SourceEnded with 4 moved.
        if (const Moved got = read(buffer.get(), wanted); got.bytes != wanted) {
            const auto stop = got.error != 0 ? CopyOutcome::Stop::ReadFailed : CopyOutcome::Stop::SourceEnded;
            return {stop, moved, got.error};
        }
        const Moved written = to.writeFully(buffer.get(), wanted);
        // Added before the check, so that a failed write still reports the part that was written.
        moved += written.bytes;
        if (written.bytes != wanted)
            return {CopyOutcome::Stop::WriteFailed, moved, written.error};
    }
    return {CopyOutcome::Stop::Complete, moved, 0};
}

} // namespace

// The requested method is ignored.
FileCopier::FileCopier(Method, std::size_t bufferSize) : m_method(Method::ThroughBuffer), m_bufferSize(bufferSize) {}

CopyOutcome FileCopier::copy(File& from, File& to, std::size_t count)
{
    const auto read = [&](char* bytes, std::size_t wanted) { return from.readFully(bytes, wanted); };
    return CopyThroughBuffer(m_buffer, m_bufferSize, read, to, count);
}

CopyOutcome FileCopier::copyAt(const File& from, std::uint64_t fromOffset, File& to, std::size_t count)
{
    const auto read = [&](char* bytes, std::size_t wanted) {
        const Moved got = from.readFullyAt(bytes, wanted, fromOffset);
        // The parameter is this call's own copy; advancing it makes the next piece start where
        // this one ended.
        fromOffset += got.bytes;
        return got;
    };
    return CopyThroughBuffer(m_buffer, m_bufferSize, read, to, count);
}

} // namespace pelk::platform
