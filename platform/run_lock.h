#pragma once

// Keeps two runs of this program off one split set (or one joined file) at the same time, across processes,
// users and namespaces.
//
// The lock is an open file description lock on one byte of the hidden file `.pelk.lock`, the byte chosen
// from the key. The file lies in the folder itself, or at the root of a FUSE file system (whose daemon may
// give each spelling of a path its own inode), with the folder's path below the root in the key. Only those
// who can write the folder can create the file, and it carries the folder's write permissions as read and
// write bits, so nobody else can open it to hold a byte. The kernel drops the lock however the holder ends;
// the last holder to let go removes the file, and the next run takes over and removes one a killed run left.
//
// In a folder with the sticky bit (/tmp), where others may create names but not remove or replace this
// user's files, each user locks in a file of their own, `.pelk-UID.lock` (mode 0600): another user can
// neither hold it nor swap it, and cannot replace the set's files either. Whatever lies under the lock
// file's name is checked on the opened descriptor: a regular file, and in a sticky folder this user's. Any
// other thing there (another user's file, a FIFO, a folder, a symbolic link, which is never followed) is
// an obstacle: the run refuses naming it and its owner instead of waiting on it or writing through it.
//
// On Windows the lock is a pair of named kernel objects instead, which exist only while a holder has them
// open: nothing is ever left in the folder.

#include <string>
#include <string_view>

#include "descriptor.h"
#include "folder.h"

namespace pelk::platform {

class RunLock {
public:
    enum class State { Held, Busy, Unavailable, Obstructed };
    // A shared lock lets other shared holders in (runs that only read the set); an exclusive one nobody.
    enum class Mode { Shared, Exclusive };

    RunLock() = default;
    ~RunLock() { release(); }
    RunLock(RunLock&& other) noexcept;
    RunLock& operator=(RunLock&& other) noexcept;
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

    // Takes the lock of `key` in `folder` at once or not at all. Letter case in the key (A to Z) and in the
    // folder's path is ignored only where the file system ignores it. Busy when another run holds it (or a
    // lock file there cannot be opened by this user); Unavailable when this user cannot write the folder or
    // the file system has no locks: the run then goes on unguarded and fails, if it must, on its own writes.
    static RunLock Acquire(const Folder& folder, std::string_view key, Mode mode = Mode::Exclusive);

    State state() const { return m_state; }

    // What lies under the lock file's name when the state is Obstructed: its path and its owner's name.
    struct Obstacle {
        std::string path;
        std::string owner;
    };
    const Obstacle& obstacle() const { return m_obstacle; }

    // The name of the lock file in a folder without the sticky bit, for tests and for runs that list a
    // folder; PersonalFileName() is the calling user's in a sticky folder.
    static const char* FileName();
    static std::string PersonalFileName();

private:
    void release();
    void obstruct(Obstacle obstacle);

    Descriptor m_file;                       // the lock file, open while held
    Descriptor m_folder;                     // the folder that holds the lock file, open while held
    std::string m_name;                      // the lock file's name there
    [[maybe_unused]] void* m_objects[2] = {nullptr, nullptr}; // Windows: the named kernel objects that are the lock
    State m_state = State::Unavailable;
    Obstacle m_obstacle;
};

} // namespace pelk::platform
