#include "run_lock.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace pelk::platform {
namespace {

// FNV-1a over the key with A to Z folded: the socket name has room for about a hundred bytes, a key may not.
std::uint64_t FoldedHash(std::string_view key)
{
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (char c : key) {
        const char folded = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        hash = (hash ^ static_cast<unsigned char>(folded)) * 0x100000001b3u;
    }
    return hash;
}

} // namespace

RunLock::~RunLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

RunLock::RunLock(RunLock&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
    , m_state(std::exchange(other.m_state, State::Unavailable))
{
}

RunLock& RunLock::operator=(RunLock&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_state = std::exchange(other.m_state, State::Unavailable);
    }
    return *this;
}

RunLock RunLock::Acquire(const Folder& folder, std::string_view key)
{
    RunLock lock;
    struct stat st {};
    if (::fstat(folder.descriptor(), &st) != 0)
        return lock;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path[0] stays 0: an abstract name, never a file.
    const int length =
        std::snprintf(address.sun_path + 1, sizeof address.sun_path - 1, "pelk-run/%llx/%llx/%016llx",
                      static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino),
                      static_cast<unsigned long long>(FoldedHash(key)));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return lock;
    const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + static_cast<std::size_t>(length));
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), size) == 0) {
        lock.m_fd = fd;
        lock.m_state = State::Held;
        return lock;
    }
    lock.m_state = errno == EADDRINUSE ? State::Busy : State::Unavailable;
    ::close(fd);
    return lock;
}

} // namespace pelk::platform
