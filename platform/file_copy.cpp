#include "file_copy.h"

#include <algorithm>
#include <cerrno>

#include <unistd.h>

#include "signal_retry.h"

namespace pelk::platform {
namespace {

// Errors that say the pair of files cannot be copied in-kernel at all (another file system, a kernel without
// the call, a pipe or device, a descriptor opened in a way the call refuses), as opposed to a read or a write
// that failed.
bool MeansInKernelCopyUnsupported(int error)
{
    switch (error) {
    case EXDEV:
    case ENOSYS:
    case EOPNOTSUPP:
    case EINVAL:
    case EBADF:
    case ETXTBSY:
    case EPERM:
        return true;
    default:
        return false;
    }
}

// The source read at its own offset.
struct SequentialSource {
    File& file;

    Moved read(void* buffer, std::size_t count) { return file.readFully(buffer, count); }
    ssize_t copyInKernel(int to, std::size_t count)
    {
        return ::copy_file_range(file.descriptor(), nullptr, to, nullptr, count, 0);
    }
};

// The source read at an offset of the copy's own.
struct PositionedSource {
    const File& file;
    std::uint64_t offset;

    Moved read(void* buffer, std::size_t count)
    {
        const Moved read = file.readFullyAt(buffer, count, offset);
        offset += read.bytes;
        return read;
    }
    ssize_t copyInKernel(int to, std::size_t count)
    {
        auto at = static_cast<loff_t>(offset);
        const ssize_t moved = ::copy_file_range(file.descriptor(), &at, to, nullptr, count, 0);
        offset = static_cast<std::uint64_t>(at);
        return moved;
    }
};

} // namespace

FileCopier::FileCopier(Method method, std::size_t bufferSize) : m_method(method), m_bufferSize(bufferSize) {}

CopyOutcome FileCopier::copy(File& from, File& to, std::size_t count)
{
    SequentialSource source{from};
    return copyFrom(source, to, count);
}

CopyOutcome FileCopier::copyAt(const File& from, std::uint64_t fromOffset, File& to, std::size_t count)
{
    PositionedSource source{from, fromOffset};
    return copyFrom(source, to, count);
}

template <typename Source> CopyOutcome FileCopier::copyFrom(Source& source, File& to, std::size_t count)
{
    std::size_t moved = 0;
    while (m_method == Method::InKernel && moved < count) {
        const ssize_t got = RetryingOnSignal([&] { return source.copyInKernel(to.descriptor(), count - moved); });
        if (got > 0) {
            moved += static_cast<std::size_t>(got);
            continue;
        }
        if (got == 0)
            return {CopyOutcome::Stop::SourceEnded, moved, 0};
        if (MeansInKernelCopyUnsupported(errno))
            m_method = Method::ThroughBuffer;
        break;
    }
    return copyThroughBuffer(source, to, count, moved);
}

template <typename Source>
CopyOutcome FileCopier::copyThroughBuffer(Source& source, File& to, std::size_t count, std::size_t moved)
{
    if (moved < count && !m_buffer)
        m_buffer = std::make_unique<char[]>(m_bufferSize);
    while (moved < count) {
        const std::size_t wanted = std::min(count - moved, m_bufferSize);
        if (const Moved read = source.read(m_buffer.get(), wanted); read.bytes != wanted) {
            const auto stop = read.error != 0 ? CopyOutcome::Stop::ReadFailed : CopyOutcome::Stop::SourceEnded;
            return {stop, moved, read.error};
        }
        const Moved written = to.writeFully(m_buffer.get(), wanted);
        moved += written.bytes;
        if (written.bytes != wanted)
            return {CopyOutcome::Stop::WriteFailed, moved, written.error};
    }
    return {CopyOutcome::Stop::Complete, moved, 0};
}

} // namespace pelk::platform
