/*
 * Carries out folder work on one open directory descriptor: Open or openFolder obtains it, and the
 * methods that take a name hand it to the system with that name, so path resolution starts at the
 * open directory. A failed open is kept as an errno in the returned Folder, so callers check
 * isOpen() before using it. Changes made by move, remove and the folder calls become durable only
 * through sync or, where canSyncFileSystem agrees, syncFileSystem.
 */
#include "folder.h"

#include <cerrno>
#include <cstdio>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "signal_retry.h"

namespace pelk::platform {

Folder Folder::Open(const std::string& path)
{
    Folder folder;
    folder.m_descriptor =
        Descriptor(RetryingOnSignal([&] { return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
    folder.m_error = folder.isOpen() ? 0 : errno;
    return folder;
}

std::optional<FileInfo> Folder::entry(const std::string& name) const
{
    struct stat st {};
    // Any failure gives an empty result, not only a missing name. Unlike LookUp, isRegular here
    // goes by the mode alone, even on a kernel file system.
    if (::fstatat(descriptor(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return InfoFromStat(st);
}

File Folder::openForReading(const std::string& name) const
{
    const int fd = RetryingOnSignal([&] {
        return ::openat(descriptor(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    });
    // Adopt reads errno when fd is negative, so no other call may come between the open and this
    // line.
    return File::Adopt(fd);
}

bool Folder::remove(const std::string& name) const
{
    // Without AT_REMOVEDIR this refuses a folder; removeFolder handles those.
    return ::unlinkat(descriptor(), name.c_str(), 0) == 0 || errno == ENOENT;
}

Folder Folder::openFolder(const std::string& name, bool create) const
{
    Folder folder;
    // EEXIST goes on to the open below, which still fails if the name belongs to a file or a
    // symbolic link.
    if (create && ::mkdirat(descriptor(), name.c_str(), 0700) != 0 && errno != EEXIST) {
        folder.m_error = errno;
        return folder;
    }
    folder.m_descriptor = Descriptor(RetryingOnSignal(
        [&] { return ::openat(descriptor(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); }));
    folder.m_error = folder.isOpen() ? 0 : errno;
    return folder;
}

int Folder::makeFolder(const std::string& name) const
{
    return ::mkdirat(descriptor(), name.c_str(), 0700) == 0 ? 0 : errno;
}

bool Folder::isTrustedIn(const Folder& parent) const
{
    struct stat st {};
    struct stat around {};
    // With user 1000 and a parent owned by 0, a folder owned by 1000 or 0 passes and one owned by
    // 1001 does not. A failed fstat also answers false.
    return ::fstat(descriptor(), &st) == 0 && ::fstat(parent.descriptor(), &around) == 0 && S_ISDIR(st.st_mode) &&
           (st.st_uid == ::geteuid() || st.st_uid == around.st_uid);
}

int Folder::removeFolder(const std::string& name) const
{
    return ::unlinkat(descriptor(), name.c_str(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

int Folder::move(const std::string& from, const Folder& target, const std::string& to, Move how) const
{
    const auto renamed = [&](unsigned flags) {
        return ::renameat2(descriptor(), from.c_str(), target.descriptor(), to.c_str(), flags) == 0 ? 0 : errno;
    };
    switch (how) {
    case Move::Replacing:
        return ::renameat(descriptor(), from.c_str(), target.descriptor(), to.c_str()) == 0 ? 0 : errno;
    case Move::Exchanging: {
        const int error = renamed(RENAME_EXCHANGE);
        // Callers get one error for "cannot exchange"; there is no fallback, since separate
        // renames would not be one step.
        return error == ENOSYS || error == EOPNOTSUPP ? EINVAL : error;
    }
    case Move::WithoutReplacing:
        break;
    }
    const int error = renamed(RENAME_NOREPLACE);
    if (error != EINVAL && error != ENOSYS && error != EOPNOTSUPP)
        return error;
    // A file system without the flag (exFAT through FUSE): look, then rename. Only another writer slipping
    // in between could be replaced; the run lock keeps this program's own runs out.
    struct stat st {};
    // Not following links makes a dangling symbolic link count as a taken name.
    if (::fstatat(target.descriptor(), to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    // Any other error leaves open whether the name is taken, so nothing is renamed.
    if (errno != ENOENT)
        return errno;
    return ::renameat(descriptor(), from.c_str(), target.descriptor(), to.c_str()) == 0 ? 0 : errno;
}

std::optional<std::uint64_t> Folder::freeBytes() const
{
    struct statvfs vfs {};
    if (::fstatvfs(descriptor(), &vfs) != 0)
        return std::nullopt;
    // f_bavail is what an unprivileged writer may use; the superuser may also take the reserved blocks.
    const std::uint64_t blocks = ::geteuid() == 0 ? vfs.f_bfree : vfs.f_bavail;
    // The block counts are in units of f_frsize: 1000 blocks of 4096 bytes give 4096000.
    return static_cast<std::uint64_t>(blocks) * static_cast<std::uint64_t>(vfs.f_frsize);
}

std::size_t Folder::longestName() const
{
    const long longest = ::fpathconf(descriptor(), _PC_NAME_MAX);
    // fpathconf gives -1 both on failure and for no fixed limit; 255 then stands in.
    return longest > 0 ? static_cast<std::size_t>(longest) : 255;
}

bool Folder::list(const std::function<void(std::string_view)>& visit) const
{
    // A fresh open has its own read position and can be given away: closedir closes it, while the
    // folder's descriptor stays open.
    const int fd = ::openat(descriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(fd), ::closedir);
    // A failed fdopendir does not take over fd, so it is closed here.
    if (!dir) {
        ::close(fd);
        return false;
    }
    // "." and ".." are passed on too. A name is good only during its visit, as the next readdir
    // may overwrite it.
    while (const dirent* entry = ::readdir(dir.get()))
        visit(entry->d_name);
    return true;
}

Done Folder::sync() const
{
    // Some file systems cannot flush a folder on its own and say so; their entries go with the data.
    if (RetryingOnSignal([&] { return ::fsync(descriptor()); }) != 0 && errno != EINVAL && errno != EROFS)
        return {errno};
    return {};
}

bool Folder::canSyncFileSystem() const
{
    // A FUSE file system's own daemon decides when its device is written; only a flush of each file asks
    // it to.
    constexpr decltype(statfs::f_type) kFuseMagic = 0x65735546;
    struct statfs fs {};
    // A failed query counts as no, which sends callers to flushing each file.
    return ::fstatfs(descriptor(), &fs) == 0 && fs.f_type != kFuseMagic;
}

Done Folder::syncFileSystem() const
{
    if (!canSyncFileSystem())
        return {ENOTSUP};
    if (RetryingOnSignal([&] { return ::syncfs(descriptor()); }) != 0)
        return {errno};
    return {};
}

} // namespace pelk::platform
