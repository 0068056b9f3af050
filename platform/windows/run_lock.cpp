#include "platform/run_lock.h"

#include <cstdio>
#include <utility>

#include "win32.h"

namespace pelk::platform {
namespace {

// FNV-1a over the key with A to Z folded: a kernel object's name has room for a few hundred characters, a
// key may not.
std::uint64_t FoldedHash(std::string_view key)
{
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (char c : key) {
        const char folded = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        hash = (hash ^ static_cast<unsigned char>(folded)) * 0x100000001b3u;
    }
    return hash;
}

// The handle is kept in the int that other systems use for a descriptor: kernel handles have 32 significant
// bits, so they survive the round trip (HandleToLong and LongToHandle).
int Stored(HANDLE handle)
{
    return static_cast<int>(HandleToLong(handle));
}

} // namespace

RunLock::~RunLock()
{
    if (m_fd >= 0)
        CloseHandle(LongToHandle(m_fd));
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
            CloseHandle(LongToHandle(m_fd));
        m_fd = std::exchange(other.m_fd, -1);
        m_state = std::exchange(other.m_state, State::Unavailable);
    }
    return *this;
}

// A named kernel object: it exists while a handle to it is open and goes when the last holder exits, however
// it exits, so nothing is left on disk. Global names reach every session; where those are refused, the
// session's own names are used.
RunLock RunLock::Acquire(const Folder& folder, std::string_view key)
{
    RunLock lock;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(windows::HandleOf(folder.descriptor()), &info))
        return lock;
    for (const char* scope : {"Global", "Local"}) {
        wchar_t name[96];
        std::swprintf(name, sizeof name / sizeof name[0], L"%hs\\pelk-run-%08lx-%08lx%08lx-%016llx", scope,
                      info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow,
                      static_cast<unsigned long long>(FoldedHash(key)));
        const HANDLE handle = CreateMutexW(nullptr, FALSE, name);
        if (!handle) {
            if (GetLastError() == ERROR_ACCESS_DENIED)
                continue;
            return lock;
        }
        if (GetLastError() == ERROR_ALREADY_EXISTS) {
            CloseHandle(handle);
            lock.m_state = State::Busy;
            return lock;
        }
        lock.m_fd = Stored(handle);
        lock.m_state = State::Held;
        return lock;
    }
    return lock;
}

} // namespace pelk::platform
