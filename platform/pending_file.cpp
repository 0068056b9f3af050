/*
 * Makes a file in a folder before it has a final name, then gives it that name by a link or a
 * rename relative to the folder's descriptor. The way chosen at creation decides the route: an
 * unnamed file is linked through its own descriptor, a hidden one is renamed. The helpers leave
 * the reason of a failure in errno, which has to be read before another call changes it. What
 * discard() removes follows from m_published and m_hiddenName, so these change together with the
 * folder's entries.
 */
#include "pending_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include "descriptor.h"
#include "hidden_names.h"
#include "signal_retry.h"

namespace pelk::platform {
namespace {

bool& UnnamedAllowed()
{
    static bool allowed = true;
    return allowed;
}

// Errors with which a file system says it cannot create a file without a name.
bool MeansNoUnnamedFiles(int error)
{
    // An older kernel that does not know O_TMPFILE takes the call for opening a folder to write
    // and answers EISDIR. Errors outside this list, such as ENOSPC, end Create without a try under
    // a hidden name.
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOENT;
}

// Errors with which a file system says it cannot do a rename that refuses to replace, or a hard link.
bool MeansUnsupported(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EPERM;
}

// Returns the new descriptor, or -1 with errno set. `name` is filled in even when the open fails,
// so the caller must clear it then.
int OpenHidden(int folder, int accessMode, mode_t permissions, std::string_view finalName, std::string& name)
{
    if (!finalName.empty()) {
        name = HiddenNameFor(finalName, LetterCase::Kept);
        ::unlinkat(folder, name.c_str(), 0); // a killed run's, never a live one's: the caller holds the lock
        // One try only: `finalName` fixes the hidden name, so another round after EEXIST would ask
        // for the same one.
        return RetryingOnSignal([&] {
            return ::openat(folder, name.c_str(), accessMode | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, permissions);
        });
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = HiddenName();
        const int fd = RetryingOnSignal([&] {
            return ::openat(folder, name.c_str(), accessMode | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, permissions);
        });
        // Only a collision is worth another random name; after 100 of them the last EEXIST is
        // still in errno for the caller.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

void PendingFile::SetUnnamedAllowed(bool allowed)
{
    UnnamedAllowed() = allowed;
}

PendingFile PendingFile::Create(const Folder& folder, mode_t permissions, Access access, std::string_view finalName)
{
    const int accessMode = access == Access::ReadWrite ? O_RDWR : O_WRONLY;
    PendingFile pending;
    pending.m_folder = &folder;
    permissions &= 0777; // never setuid, setgid or sticky
    int fd = -1;
    if (UnnamedAllowed()) {
        // O_EXCL must not join O_TMPFILE here: the file could then never be linked into a folder.
        fd = RetryingOnSignal(
            [&] { return ::openat(folder.descriptor(), ".", O_TMPFILE | accessMode | O_CLOEXEC, permissions); });
        if (fd < 0 && !MeansNoUnnamedFiles(errno)) {
            pending.m_error = errno;
            return pending;
        }
    }
    if (fd < 0) {
        pending.m_way = Way::HiddenName;
        fd = OpenHidden(folder.descriptor(), accessMode, permissions, finalName, pending.m_hiddenName);
        // After EEXIST the entry belongs to someone else, and discard() would remove it if the
        // name stayed.
        if (fd < 0)
            pending.m_hiddenName.clear();
    }
    pending.m_error = fd < 0 ? errno : 0;
    pending.m_file = File::Adopt(fd);
    return pending;
}

PendingFile PendingFile::CreateNamed(const Folder& folder, const std::string& name, mode_t permissions)
{
    PendingFile pending;
    pending.m_folder = &folder;
    pending.m_way = Way::HiddenName;
    const int fd = RetryingOnSignal([&] {
        return ::openat(folder.descriptor(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        permissions & 0777);
    });
    pending.m_error = fd < 0 ? errno : 0;
    if (fd >= 0)
        pending.m_hiddenName = name;
    pending.m_file = File::Adopt(fd);
    return pending;
}

std::string PendingFile::keepHiddenName()
{
    m_file.close();
    m_published = true; // nothing for discard() to remove
    return std::exchange(m_hiddenName, {});
}

int PendingFile::LinkNamed(const Folder& from, const std::string& name, const Folder& target, const std::string& to)
{
    return ::linkat(from.descriptor(), name.c_str(), target.descriptor(), to.c_str(), 0) == 0 ? 0 : errno;
}

bool PendingFile::LinksGainFromThreads(const Folder& folder)
{
    // On ext4 three threads linked no faster than one (28–32 µs a call against 30–34: bench/README.md).
    constexpr decltype(statfs::f_type) kTmpfsMagic = 0x01021994;
    struct statfs fs {};
    return ::fstatfs(folder.descriptor(), &fs) == 0 && fs.f_type == kTmpfsMagic;
}

bool PendingFile::linkUnder(const std::string& name)
{
    return linkInto(m_folder->descriptor(), name);
}

bool PendingFile::linkInto(int folder, const std::string& name)
{
    if (::linkat(m_file.descriptor(), "", folder, name.c_str(), AT_EMPTY_PATH) == 0)
        return true;
    // The name is taken whichever way the file is reached, so the second attempt is skipped and
    // errno stays EEXIST.
    if (errno == EEXIST)
        return false;
    // Linking a descriptor directly needs a privilege; its /proc name does not.
    char procName[40];
    std::snprintf(procName, sizeof procName, "/proc/self/fd/%d", m_file.descriptor());
    // Without AT_SYMLINK_FOLLOW the call would try to link the /proc entry itself, not the open
    // file behind it.
    return ::linkat(AT_FDCWD, procName, folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

PendingFile::Publication PendingFile::publishReplacing(const std::string& name, const std::function<bool()>& mayReplace)
{
    const int folder = m_folder->descriptor();
    if (m_way == Way::Unnamed) {
        if (linkUnder(name)) {
            m_published = true;
            return Publication::Published;
        }
        if (errno != EEXIST)
            return failed(errno);
        // Asked before a hidden link exists, so a refusal leaves the file unnamed and nothing to
        // remove.
        if (mayReplace && !mayReplace())
            return Publication::Refused;
        // Something holds the name: link under a hidden name, then rename over it in one step.
        for (int attempt = 0; attempt < 100 && m_hiddenName.empty(); ++attempt) {
            std::string hidden = HiddenName();
            if (linkUnder(hidden))
                m_hiddenName = std::move(hidden);
            else if (errno != EEXIST)
                return failed(errno);
        }
        if (m_hiddenName.empty())
            return failed(EEXIST);
    }
    // renameat replaces without asking, so this way asks beforehand; an unnamed file has already
    // asked above and does not ask twice.
    if (m_way == Way::HiddenName && mayReplace && !mayReplace())
        return Publication::Refused;
    if (::renameat(folder, m_hiddenName.c_str(), folder, name.c_str()) != 0) {
        const int error = errno;
        if (m_way == Way::Unnamed) {
            ::unlinkat(folder, m_hiddenName.c_str(), 0);
            // Back to having no name: a later attempt starts with the plain link again. A file on
            // the hidden-name way keeps its name for a retry or for discard().
            m_hiddenName.clear();
        }
        return failed(error);
    }
    m_hiddenName.clear();
    m_published = true;
    return Publication::Published;
}

PendingFile::Publication PendingFile::publishWithoutReplacing(const std::string& name)
{
    const int folder = m_folder->descriptor();
    const auto published = [this] {
        m_hiddenName.clear();
        m_published = true;
        return Publication::Published;
    };
    if (m_way == Way::Unnamed) {
        if (linkUnder(name))
            return published();
        return errno == EEXIST ? Publication::NameTaken : failed(errno);
    }
    // Three methods follow in order: this rename, a hard link, and a look before a plain rename.
    // The next one is tried only when the error says the file system lacks the method; EEXIST ends
    // the search as NameTaken.
    if (::renameat2(folder, m_hiddenName.c_str(), folder, name.c_str(), RENAME_NOREPLACE) == 0)
        return published();
    if (errno == EEXIST)
        return Publication::NameTaken;
    if (!MeansUnsupported(errno))
        return failed(errno);
    // A link fails when the name exists, atomically, as the rename would have.
    if (::linkat(folder, m_hiddenName.c_str(), folder, name.c_str(), 0) == 0) {
        ::unlinkat(folder, m_hiddenName.c_str(), 0);
        return published();
    }
    if (errno == EEXIST)
        return Publication::NameTaken;
    if (!MeansUnsupported(errno))
        return failed(errno);
    // A file system with neither (exFAT through FUSE, say): look, then rename. Another writer could slip in
    // between the two steps; nothing better exists there.
    struct stat st {};
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return Publication::NameTaken;
    // Only ENOENT shows that the name is free; after another error, EACCES for one, it may be
    // taken, so nothing is renamed.
    if (errno != ENOENT)
        return failed(errno);
    if (::renameat(folder, m_hiddenName.c_str(), folder, name.c_str()) != 0)
        return failed(errno);
    return published();
}

int PendingFile::publishInto(const Folder& folder, const std::string& name)
{
    if (m_way != Way::Unnamed || m_published)
        return EINVAL;
    if (!linkInto(folder.descriptor(), name))
        return errno;
    m_published = true;
    return 0;
}

void PendingFile::discard()
{
    m_file.close();
    // A moved-from or already discarded object has an empty name here, so calling this again
    // removes nothing.
    if (!m_published && !m_hiddenName.empty() && m_folder)
        ::unlinkat(m_folder->descriptor(), m_hiddenName.c_str(), 0);
    m_hiddenName.clear();
}

} // namespace pelk::platform
