#include "set_publisher.h"

#include <cerrno>
#include <utility>

namespace pelk {
namespace {

// Held back until this many files or bytes wait. Measured on ext4 (bench/README.md): a flush per file made
// a set of 10,000 one-kilobyte pieces take seconds of journal commits, one flush per batch a fraction.
constexpr std::size_t kHeldFilesLimit = 64;
constexpr std::uint64_t kHeldBytesLimit = std::uint64_t{64} << 20;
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

SetPublisher::Result SetPublisher::add(platform::PendingFile file, const std::string& name)
{
    const std::uint64_t size = file.file().length().value_or(0);
    m_held.push_back({std::move(file), name, size});
    m_heldBytes += size;
    // A file under a hidden name is published at once: after a crash at most one such name is left.
    const bool hidden = m_held.back().file.way() == platform::PendingFile::Way::HiddenName;
    if (!m_durable || hidden || m_held.size() >= kHeldFilesLimit || m_heldBytes >= kHeldBytesLimit)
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
    if (m_mayReplace && !m_mayReplace(held.name)) {
        m_failure = {held.name, 0};
        m_held.clear();
        m_heldBytes = 0;
        return Result::Refused;
    }
    if (held.file.publishReplacing(held.name) != platform::PendingFile::Publication::Published)
        return fail(held.name, errno);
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
