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
// On Windows the lock is a pair of named kernel objects instead, which exist only while a holder has them
// open: nothing is ever left in the folder.

#include <string>
#include <string_view>

#include "descriptor.h"
#include "folder.h"

namespace pelk::platform {

class RunLock {
public:
    enum class State { Held, Busy, Unavailable };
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

    // The name of the lock file, for tests and for runs that list a folder.
    static const char* FileName();

private:
    void release();

    Descriptor m_file;                       // the lock file, open while held
    Descriptor m_folder;                     // the folder that holds the lock file, open while held
    [[maybe_unused]] void* m_objects[2] = {nullptr, nullptr}; // Windows: the named kernel objects that are the lock
    State m_state = State::Unavailable;
};

} // namespace pelk::platform
