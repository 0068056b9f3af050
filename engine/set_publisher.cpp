#include "set_publisher.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/descriptor.h"

namespace pelk {
namespace {

// Held back until this many files or bytes wait. Measured on ext4 (bench/README.md): a flush per file made
// a set of 10,000 one-kilobyte pieces take 5.7 s of journal commits, a flush per 64 files 0.41 s, per 512
// files 0.23 s. Each held file keeps its descriptor open, so a quarter of the process's limit is the most.
constexpr std::size_t kHeldFilesLimit = 512;
constexpr std::uint64_t kHeldBytesLimit = std::uint64_t{64} << 20;

constexpr std::uint64_t kWritebackFrom = std::uint64_t{1} << 20;

std::size_t HeldFilesLimit()
{
    return std::clamp<std::size_t>(platform::DescriptorLimit() / 4, 1, kHeldFilesLimit);
}
// Up to this many files a flush of each costs less than a flush of the whole file system, which also
// writes what other programs left dirty there.
constexpr std::size_t kFlushEachUpTo = 2;

} // namespace

SetPublisher::SetPublisher(const platform::Folder& folder, bool durable,
                           std::function<bool(const std::string&)> mayReplace)
    : m_folder(folder)
    , m_durable(durable)
    , m_mayReplace(std::move(mayReplace))
{
}

SetPublisher::Result SetPublisher::fail(const std::string& name, int error)
{
    m_failure = {name, error};
    m_held.clear();
    m_heldBytes = 0;
    return Result::Failed;
}

SetPublisher::Result SetPublisher::add(platform::PendingFile file, const std::string& name, std::uint64_t size)
{
    // Writeback of a large file starts now, so that the flush before naming finds its bytes on their way;
    // small ones wait for the batch's one flush (a call each would cost more than it saves).
    if (m_durable && size >= kWritebackFrom)
        file.file().startWriteback();
    m_held.push_back({std::move(file), name, size});
    m_heldBytes += size;
    // A file under a hidden name is published at once: after a crash at most one such name is left.
    const bool hidden = m_held.back().file.way() == platform::PendingFile::Way::HiddenName;
    static const std::size_t heldFilesLimit = HeldFilesLimit();
    if (!m_durable || hidden || m_held.size() >= heldFilesLimit || m_heldBytes >= kHeldBytesLimit)
        return flush();
    return Result::Published;
}

SetPublisher::Result SetPublisher::flush()
{
    if (m_held.empty())
        return Result::Published;
    // A flush of the file system that fails or cannot be relied on falls back to a flush of each file,
    // which then reports what failed and where.
    if (m_durable && (m_held.size() <= kFlushEachUpTo || !m_folder.syncFileSystem())) {
        for (Held& held : m_held) {
            if (!held.file.file().syncData())
                return fail(held.name, errno);
        }
    }
    for (Held& held : m_held) {
        if (const Result result = publish(held); result != Result::Published)
            return result;
    }
    m_held.clear();
    m_heldBytes = 0;
    return Result::Published;
}

SetPublisher::Result SetPublisher::publish(Held& held)
{
    const auto mayReplace = [&] { return !m_mayReplace || m_mayReplace(held.name); };
    switch (held.file.publishReplacing(held.name, mayReplace)) {
    case platform::PendingFile::Publication::Published:
        break;
    case platform::PendingFile::Publication::Refused:
        m_failure = {held.name, 0};
        m_held.clear();
        m_heldBytes = 0;
        return Result::Refused;
    case platform::PendingFile::Publication::NameTaken:
    case platform::PendingFile::Publication::Failed:
        return fail(held.name, errno);
    }
    // A close that fails can mean bytes that never arrived (on a network file system): take the name back.
    if (!held.file.file().close()) {
        const int error = errno;
        m_folder.remove(held.name);
        return fail(held.name, error);
    }
    return Result::Published;
}

SetPublisher::Result SetPublisher::finish()
{
    if (const Result result = flush(); result != Result::Published)
        return result;
    if (m_durable && !m_folder.sync())
        return fail({}, errno);
    return Result::Published;
}

} // namespace pelk
