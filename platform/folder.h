#pragma once

// A folder a run reads from or writes into, opened once. Every name is resolved relative to it and never
// through a path, so a run cannot leave the folder through a separator, and a folder renamed or replaced
// while the run goes on is still the one the run started in.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "descriptor.h"
#include "file_system.h"

namespace pelk::platform {

class Folder {
public:
    // Opens the folder at `path` ("." for the current directory). errorCode() tells why it failed.
    static Folder Open(const std::string& path);

    bool isOpen() const { return m_descriptor.isOpen(); }
    int descriptor() const { return m_descriptor.get(); }
    int errorCode() const { return m_error; }
    // Windows only: the folder's long-path form (empty elsewhere).
    const std::wstring& systemPath() const { return m_systemPath; }

    // The entry `name` itself, a symbolic link not followed; empty when there is none. A mount point shows
    // what is mounted there.
    std::optional<FileInfo> entry(const std::string& name) const;
    // Opens the entry `name` for reading without following a symbolic link and without waiting (a FIFO
    // opens at once). The caller checks with File::status() what it opened.
    File openForReading(const std::string& name) const;
    // Removes the entry `name`; true when it is gone or was never there.
    bool remove(const std::string& name) const;

    // Opens the folder `name` inside this one, without following a symbolic link; with `create`, makes it
    // first when there is none (permission bits 0700).
    Folder openFolder(const std::string& name, bool create) const;
    // Makes the folder `name` inside this one (permission bits 0700), only where no entry holds the name: 0,
    // or the errno of the failing call (EEXIST when the name is taken).
    int makeFolder(const std::string& name) const;
    // Whether the folder, as opened, is a folder of this process's user or of the owner of `parent` (who
    // may do anything in it anyway; on exFAT every file is the mounting user's): checked on the
    // descriptors, so that no entry swapped in under its name since can answer for it (Windows: always).
    bool isTrustedIn(const Folder& parent) const;
    // Removes the empty folder `name`: 0, or the errno of the failing call.
    int removeFolder(const std::string& name) const;

    enum class Move {
        Replacing,        // whatever entry holds the target name is replaced in the same step
        WithoutReplacing, // fails with EEXIST when an entry holds the target name
        Exchanging,       // the two entries trade names in one step; both must exist
    };
    // Moves the entry `from` to the name `to` in `target`, a folder of the same file system: 0, or the
    // errno of the failing call. Exchanging fails with EINVAL where the file system cannot do it.
    int move(const std::string& from, const Folder& target, const std::string& to, Move how) const;

    // Bytes the calling user can still write on the folder's volume (blocks reserved for the superuser
    // count only for the superuser). Empty when the volume cannot be queried.
    std::optional<std::uint64_t> freeBytes() const;
    // The longest file name the folder's file system takes.
    std::size_t longestName() const;
    // Calls `visit` with every entry's name; false when the folder cannot be read.
    bool list(const std::function<void(std::string_view)>& visit) const;

    // Makes the folder's entries (names created, replaced and removed) durable; false, with its errno, when
    // the system reports a failure.
    Done sync() const;
    // Makes everything written to the folder's file system durable, in one call for many files. False, with
    // its errno, when it failed or cannot be relied on there (FUSE: ENOTSUP): then flush each file.
    Done syncFileSystem() const;
    // Whether syncFileSystem() can be relied on here, asked before the files are written.
    bool canSyncFileSystem() const;

private:
    Descriptor m_descriptor;
    int m_error = 0;
    std::wstring m_systemPath; // Windows only: the folder's long-path form, against which names resolve
    // Windows only: its volume's serial number, which its entries share
    [[maybe_unused]] std::uint32_t m_volumeSerial = 0;
};

} // namespace pelk::platform
