#pragma once

// Keeps two runs of this program off one split set at the same time, across processes, without a lock
// file: the lock is a name in the system's abstract socket namespace, which the kernel drops the moment the
// holder exits, however it exits. Runs in other network namespaces (containers) do not see each other.

#include <string_view>

#include "folder.h"

namespace pelk::platform {

class RunLock {
public:
    enum class State { Held, Busy, Unavailable };

    RunLock() = default;
    ~RunLock();
    RunLock(RunLock&& other) noexcept;
    RunLock& operator=(RunLock&& other) noexcept;
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

    // Takes the lock named by `folder` (its device and inode, whatever path reached it) and `key` (letter
    // case of A to Z ignored, as a case-blind file system would). Busy when another holder has it;
    // Unavailable when the system offers no such lock (the run then goes on unguarded).
    static RunLock Acquire(const Folder& folder, std::string_view key);

    State state() const { return m_state; }

private:
    int m_fd = -1;
    State m_state = State::Unavailable;
};

} // namespace pelk::platform
