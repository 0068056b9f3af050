#pragma once

// A file being written that has no final name yet. It is created in its destination folder without a name
// (O_TMPFILE) where the file system can, otherwise under a hidden name of its own, and gets its final name
// only when publish() is called, in one step: until then nothing under a final name is partial, and a file
// that is never published leaves nothing behind (a hidden name only after the process was killed).

#include <functional>
#include <string>
#include <string_view>

#include "file_system.h"
#include "folder.h"

namespace pelk::platform {

class PendingFile {
public:
    enum class Way {
        Unnamed,    // O_TMPFILE: linked into the folder when published (Windows: a hidden name the system
                    // deletes unless it is published)
        HiddenName, // a hidden name in the folder, renamed when published
    };
    enum class Publication {
        Published,
        NameTaken, // only without replacing: something exists under the name; the file stays pending
        Refused,   // only when replacing: the caller would not have the entry under the name replaced
        Failed,
    };

    PendingFile() = default;
    ~PendingFile() { discard(); }
    PendingFile(PendingFile&& other) noexcept;
    PendingFile& operator=(PendingFile&& other) noexcept;
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    enum class Access { WriteOnly, ReadWrite };

    // Creates an empty pending file in `folder` with the permission bits `permissions` (under the umask;
    // setuid, setgid and sticky never), open for writing (and reading, for a reader that follows what is
    // written). The folder must stay open until the file is published or discarded. errorCode() tells why it failed. A
    // hidden name follows from `finalName` when one is given (the caller holds the run lock of that name, so no other
    // run uses it): what a killed run left under it is then replaced by the next run that writes that name.
    static PendingFile Create(const Folder& folder, mode_t permissions, Access access = Access::WriteOnly,
                              std::string_view finalName = {});
    // Creates an empty file under `name` in `folder`, open for writing, in one call; fails where the name
    // exists. It is pending under that name (Way::HiddenName), for a caller whose folder holds nothing
    // but such files (a staging folder): one call where an unnamed file needs a second to get a name.
    static PendingFile CreateNamed(const Folder& folder, const std::string& name, mode_t permissions);

    bool isOpen() const { return m_file.isOpen(); }
    // The errno of the failing call when Create or the last publication failed.
    int errorCode() const { return m_error; }
    Way way() const { return m_way; }
    File& file() { return m_file; }
    // The folder the file was created in.
    const Folder* folder() const { return m_folder; }

    // Gives the file the name `name`, replacing whatever entry holds that name (a symbolic link or another
    // name of some file is replaced, never written through). `mayReplace`, when given, is asked first
    // whenever an entry may hold the name (always on the hidden-name way, which cannot tell); false leaves
    // the file pending. The descriptor stays open.
    Publication publishReplacing(const std::string& name, const std::function<bool()>& mayReplace = {});
    // Gives the file the name `name` only when nothing exists under it, atomically.
    Publication publishWithoutReplacing(const std::string& name);
    // Gives an unnamed file the name `name` in `folder`, another folder of the same file system, only when
    // nothing exists under it: 0, or the errno of the failing call (EEXIST when the name is taken).
    int publishInto(const Folder& folder, const std::string& name);

    // Lets the file stay under its hidden name, closed, for the caller to move on or remove: discard() no
    // longer takes it away. Its name, empty for an unnamed file (which goes with its descriptor).
    std::string keepHiddenName();

    // Closes the file and removes it unless it was published.
    void discard();

    // Gives the file under `name` in `from` (one made by CreateNamed and kept) a second name `to` in
    // `target`, a folder of the same file system, only where nothing holds that name: 0, or the errno of
    // the failing call (EEXIST when the name is taken; EPERM, EOPNOTSUPP and the like where the file system
    // has no hard links).
    static int LinkNamed(const Folder& from, const std::string& name, const Folder& target, const std::string& to);
    // Whether names are added to one folder faster from several threads at once than from one: only where
    // the folder's lock is a short part of each call (tmpfs: measured 1.9 times faster on three threads).
    static bool LinksGainFromThreads(const Folder& folder);

    // Tests use this to take the hidden-name path on a file system that could do without it.
    static void SetUnnamedAllowed(bool allowed);

private:
    bool linkUnder(const std::string& name);
    bool linkInto(int folder, const std::string& name);
    Publication publishWithoutReplacingIn(const Folder& folder, const std::string& name); // Windows
    Publication failed(int error)
    {
        m_error = error;
        return Publication::Failed;
    }

    const Folder* m_folder = nullptr;
    File m_file;
    Way m_way = Way::Unnamed;
    std::string m_hiddenName; // HiddenName only, until published
    bool m_published = false;
    int m_error = 0;
};

} // namespace pelk::platform
