#include "platform/run_lock.h"

#include <cwchar>
#include <utility>

#include "win32.h"

namespace pelk::platform {
namespace {

// FNV-1a over the key with A to Z folded, as the file systems Windows writes ignore letter case: an
// object's name has room for a few hundred characters, a key may not.
std::uint64_t FoldedHash(std::string_view key)
{
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (char c : key) {
        const char folded = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        hash = (hash ^ static_cast<unsigned char>(folded)) * 0x100000001b3u;
    }
    return hash;
}

// The name of the lock's object of `kind` ('X' exclusive, 'S' shared) in `scope`, from the folder's
// identity (volume serial and file index, whatever path reached it) and the key.
std::wstring ObjectName(const wchar_t* scope, wchar_t kind, const BY_HANDLE_FILE_INFORMATION& folder,
                        std::string_view key)
{
    wchar_t name[128];
    std::swprintf(name, sizeof name / sizeof name[0], L"%ls\\pelk-run-%lc-%08lx-%08lx%08lx-%016llx", scope, kind,
                  folder.dwVolumeSerialNumber, folder.nFileIndexHigh, folder.nFileIndexLow,
                  static_cast<unsigned long long>(FoldedHash(key)));
    return name;
}

// Whether an object of that name exists: some holder has it open.
bool Exists(const std::wstring& name)
{
    const HANDLE handle = OpenEventW(SYNCHRONIZE, FALSE, name.c_str());
    if (handle) {
        CloseHandle(handle);
        return true;
    }
    // Another type under the name, or one this user may not open, is someone's lock too.
    return GetLastError() != ERROR_FILE_NOT_FOUND;
}

} // namespace

const char* RunLock::FileName()
{
    return ".pelk.lock"; // never made on Windows; named for the callers that skip it in a listing
}

std::string RunLock::PersonalFileName()
{
    return FileName();
}

RunLock::RunLock(RunLock&& other) noexcept
    : m_file(std::move(other.m_file))
    , m_folder(std::move(other.m_folder))
    , m_objects{std::exchange(other.m_objects[0], nullptr), std::exchange(other.m_objects[1], nullptr)}
    , m_state(std::exchange(other.m_state, State::Unavailable))
{
}

RunLock& RunLock::operator=(RunLock&& other) noexcept
{
    if (this != &other) {
        release();
        m_objects[0] = std::exchange(other.m_objects[0], nullptr);
        m_objects[1] = std::exchange(other.m_objects[1], nullptr);
        m_state = std::exchange(other.m_state, State::Unavailable);
    }
    return *this;
}

// An exclusive holder has its object made new and finds no shared one; a shared holder opens (or makes) the
// shared object and finds no exclusive one. Each makes its own object before it looks for the other's, so
// two that race both see each other and neither goes on. Global names reach every session; where this user
// may not make them, the session's own are used.
RunLock RunLock::Acquire(const Folder& folder, std::string_view key, Mode mode)
{
    RunLock lock;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(windows::HandleOf(folder.descriptor()), &info))
        return lock;
    for (const wchar_t* scope : {L"Global", L"Local"}) {
        const std::wstring exclusive = ObjectName(scope, L'X', info, key);
        const std::wstring shared = ObjectName(scope, L'S', info, key);
        const std::wstring& mine = mode == Mode::Exclusive ? exclusive : shared;
        const HANDLE handle = CreateEventW(nullptr, TRUE, FALSE, mine.c_str());
        if (!handle) {
            if (GetLastError() == ERROR_ACCESS_DENIED)
                continue;
            return lock;
        }
        const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
        const bool otherHeld = Exists(mode == Mode::Exclusive ? shared : exclusive);
        if ((mode == Mode::Exclusive && existed) || otherHeld) {
            CloseHandle(handle);
            lock.m_state = State::Busy;
            return lock;
        }
        lock.m_objects[0] = handle;
        lock.m_state = State::Held;
        return lock;
    }
    return lock;
}

void RunLock::release()
{
    for (void*& object : m_objects)
        if (object)
            CloseHandle(std::exchange(object, nullptr));
    m_state = State::Unavailable;
}

} // namespace pelk::platform
