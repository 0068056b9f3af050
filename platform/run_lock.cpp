#include "run_lock.h"

#include <cerrno>
#include <cstdint>
#include <string>
#include <utility>

#include <fcntl.h>
#include <pwd.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include "signal_retry.h"

namespace pelk::platform {
namespace {

constexpr char kLockFileName[] = ".pelk.lock";
constexpr decltype(statfs::f_type) kFuseMagic = 0x65735546;
constexpr int kMostAttempts = 1000; // only a storm of runs ending and starting at once goes this far

Descriptor OpenFolderAt(int at, const char* name)
{
    return Descriptor(RetryingOnSignal([&] { return ::openat(at, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Where the lock file of `folder` lies and the path that tells the folder apart from others sharing it.
struct LockPlace {
    Descriptor folder;
    std::string path;
};

// A FUSE daemon may give every spelling of a path its own inode, so that a lock in the folder would not
// meet a lock taken through another spelling: there the lock file lies at the root, and the folder's path
// below the root, as the kernel spells it, goes into the key.
LockPlace PlaceOf(const Folder& folder)
{
    LockPlace place{OpenFolderAt(folder.descriptor(), "."), {}};
    struct statfs fs {};
    if (!place.folder.isOpen() || ::fstatfs(place.folder.get(), &fs) != 0 || fs.f_type != kFuseMagic)
        return place;
    struct stat current {};
    if (::fstat(place.folder.get(), &current) != 0)
        return place;
    Descriptor root = OpenFolderAt(place.folder.get(), ".");
    int depth = 0;
    for (; depth < 4096; ++depth) {
        Descriptor parent = OpenFolderAt(root.get(), "..");
        struct stat above {};
        if (!parent.isOpen() || ::fstat(parent.get(), &above) != 0)
            return place;
        if (above.st_dev != current.st_dev || SameFile(above, current))
            break;
        current = above;
        root = std::move(parent);
    }
    char link[4096];
    const std::string procName = "/proc/self/fd/" + std::to_string(place.folder.get());
    const ssize_t length = ::readlink(procName.c_str(), link, sizeof link);
    if (length <= 0 || static_cast<std::size_t>(length) == sizeof link || link[0] != '/')
        return place;
    std::string path(link, static_cast<std::size_t>(length));
    std::size_t start = path.size();
    for (int up = 0; up < depth; ++up) {
        start = start == 0 ? std::string::npos : path.rfind('/', start - 1);
        if (start == std::string::npos)
            return place;
    }
    place.path = path.substr(start);
    place.folder = std::move(root);
    return place;
}

// FNV-1a, letter case of A to Z folded when asked: the byte locked for a key.
off_t ByteOf(std::string_view path, std::string_view key, bool foldCase)
{
    std::uint64_t hash = 0xcbf29ce484222325u;
    const auto add = [&](std::string_view text) {
        for (char c : text) {
            if (foldCase && c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
            hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
        }
    };
    add(path);
    add(std::string_view("\0", 1)); // no name holds a NUL: path and key cannot run into each other
    add(key);
    return static_cast<off_t>(hash & ((std::uint64_t{1} << 62) - 1));
}

// Read and write for whoever may write the folder, nobody else: a reader of the folder cannot hold a byte.
void GiveFolderWriters(int lockFile, int folder)
{
    struct stat st {};
    if (::fstat(folder, &st) != 0)
        return;
    mode_t mode = S_IRUSR | S_IWUSR;
    if ((st.st_mode & S_IWGRP) != 0 && ::fchown(lockFile, static_cast<uid_t>(-1), st.st_gid) == 0)
        mode |= S_IRGRP | S_IWGRP;
    if ((st.st_mode & S_IWOTH) != 0)
        mode |= S_IROTH | S_IWOTH;
    ::fchmod(lockFile, mode);
}

bool LockByte(int fd, off_t start, off_t length, short type)
{
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = start;
    range.l_len = length;
    return RetryingOnSignal([&] { return ::fcntl(fd, F_OFD_SETLK, &range); }) == 0;
}

// Whether what keeps `byte` from us is a holder letting the whole file go on its way out.
bool HeldByLeavingRun(int fd, off_t byte, short type)
{
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = byte;
    range.l_len = 1;
    return ::fcntl(fd, F_OFD_GETLK, &range) == 0 && range.l_type != F_UNLCK && range.l_start == 0 && range.l_len == 0;
}

std::string UpperCase(std::string name)
{
    for (char& c : name)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return name;
}

// The user's name, or their number where the system knows no name for it.
std::string UserName(uid_t uid)
{
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_name)
        return found->pw_name;
    return "uid " + std::to_string(uid);
}

// The entry `name` of `folder` that keeps a run from its lock: its path, as the kernel spells the folder's,
// and its owner.
RunLock::Obstacle ObstacleAt(int folder, const std::string& name)
{
    RunLock::Obstacle obstacle;
    char link[4096];
    const std::string procName = "/proc/self/fd/" + std::to_string(folder);
    const ssize_t length = ::readlink(procName.c_str(), link, sizeof link);
    if (length > 0 && static_cast<std::size_t>(length) < sizeof link)
        obstacle.path.assign(link, static_cast<std::size_t>(length));
    obstacle.path += (obstacle.path.empty() || obstacle.path.back() != '/' ? "/" : "") + name;
    struct stat found {};
    if (::fstatat(folder, name.c_str(), &found, AT_SYMLINK_NOFOLLOW) == 0)
        obstacle.owner = UserName(found.st_uid);
    return obstacle;
}

} // namespace

const char* RunLock::FileName()
{
    return kLockFileName;
}

std::string RunLock::PersonalFileName()
{
    return ".pelk-" + std::to_string(::geteuid()) + ".lock";
}

void RunLock::obstruct(Obstacle obstacle)
{
    m_state = State::Obstructed;
    m_obstacle = std::move(obstacle);
}

RunLock::RunLock(RunLock&& other) noexcept
    : m_file(std::move(other.m_file))
    , m_folder(std::move(other.m_folder))
    , m_name(std::move(other.m_name))
    , m_state(std::exchange(other.m_state, State::Unavailable))
    , m_obstacle(std::move(other.m_obstacle))
{
}

RunLock& RunLock::operator=(RunLock&& other) noexcept
{
    if (this != &other) {
        release();
        m_file = std::move(other.m_file);
        m_folder = std::move(other.m_folder);
        m_name = std::move(other.m_name);
        m_state = std::exchange(other.m_state, State::Unavailable);
        m_obstacle = std::move(other.m_obstacle);
    }
    return *this;
}

RunLock RunLock::Acquire(const Folder& folder, std::string_view key, Mode mode)
{
    RunLock lock;
    LockPlace place = PlaceOf(folder);
    const int at = place.folder.get();
    struct stat folderStatus {};
    if (at < 0 || ::fstat(at, &folderStatus) != 0)
        return lock;
    const bool sticky = (folderStatus.st_mode & S_ISVTX) != 0;
    const std::string name = sticky ? PersonalFileName() : kLockFileName;
    const short type = mode == Mode::Shared ? F_RDLCK : F_WRLCK;
    constexpr int kOpenFlags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    for (int attempt = 0; attempt < kMostAttempts; ++attempt) {
        Descriptor file(::openat(at, name.c_str(), kOpenFlags | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR));
        const bool created = file.isOpen();
        if (created) {
            if (!sticky)
                GiveFolderWriters(file.get(), at);
        } else if (errno == EEXIST) {
            file = Descriptor(::openat(at, name.c_str(), kOpenFlags));
            if (!file.isOpen() && errno == ENOENT)
                continue; // its last holder removed it meanwhile
            if (!file.isOpen()) {
                // Something this user cannot open as a lock file (another user's 0600 file, a folder, a
                // symbolic link) in a folder this user may write: only a writer of the folder put it there.
                if (::faccessat(at, ".", W_OK, AT_EACCESS) == 0)
                    lock.obstruct(ObstacleAt(at, name));
                return lock;
            }
        } else {
            return lock; // not a folder this user may write into
        }
        struct stat opened {};
        if (::fstat(file.get(), &opened) != 0 || !S_ISREG(opened.st_mode) || (sticky && opened.st_uid != ::geteuid())) {
            lock.obstruct(ObstacleAt(at, name));
            return lock;
        }
        const bool foldsCase = [&] {
            struct stat other {};
            return ::fstatat(at, UpperCase(name).c_str(), &other, AT_SYMLINK_NOFOLLOW) == 0;
        }();
        const off_t byte = ByteOf(place.path, key, foldsCase);
        if (!LockByte(file.get(), byte, 1, type)) {
            if (errno != EAGAIN && errno != EACCES) {
                if (created)
                    ::unlinkat(at, name.c_str(), 0);
                return lock; // a file system without locks
            }
            if (HeldByLeavingRun(file.get(), byte, type)) {
                ::sched_yield();
                continue;
            }
            lock.m_state = State::Busy;
            return lock;
        }
        struct stat named {};
        if (::fstatat(at, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(named, opened))
            continue; // removed or replaced before the byte was ours: that file no longer counts
        lock.m_file = std::move(file);
        lock.m_folder = std::move(place.folder);
        lock.m_name = name;
        lock.m_state = State::Held;
        return lock;
    }
    lock.m_state = State::Busy;
    return lock;
}

void RunLock::release()
{
    if (!m_file.isOpen())
        return;
    // Only a holder that can have the whole file knows no other run needs it.
    if (LockByte(m_file.get(), 0, 0, F_WRLCK)) {
        struct stat mine {};
        struct stat named {};
        if (::fstat(m_file.get(), &mine) == 0 &&
            ::fstatat(m_folder.get(), m_name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(mine, named))
            ::unlinkat(m_folder.get(), m_name.c_str(), 0);
    }
    m_file.close(); // the byte is let go with the last descriptor of its open file description
    m_folder.close();
    m_state = State::Unavailable;
}

} // namespace pelk::platform
