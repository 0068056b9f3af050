#pragma once

// The file-system operations the engine needs, shaped after what the engine relies on rather than after
// any one system's calls. This POSIX build looks up with stat, queries statvfs and moves bytes on raw
// descriptors; the Windows build (windows/) puts its own calls behind the same declarations.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include <sys/types.h>

#include "descriptor.h"

struct stat;

namespace pelk::platform {

struct FileTimes {
    timespec lastAccess{};
    timespec lastWrite{};
    timespec creation{}; // where the system keeps and sets one (Windows); all zero where it does not
};

// The errno value a call sets when the system cannot hold a name as a file name (on Windows: a device name
// such as CON or COM1, a trailing dot or space, one of < > : " | ? *). No system error uses it.
constexpr int kNameNotHoldable = 0x4e4e48;

// What a look-up by path found.
struct FileInfo {
    bool isDirectory = false;
    bool isRegular = false; // LookUp: also false for a file of the kernel's own file systems (/proc, /sys)
    std::uint64_t size = 0;
    FileTimes times;
    timespec changeTime{};  // moves with every write and every change of the entry's inode
    mode_t permissions = 0; // the read, write and execute bits of the owner, group and others
    std::uint64_t device = 0; // with inode, names the file whatever path reached it
    std::uint64_t inode = 0;

    bool isSameFileAs(const FileInfo& other) const { return device == other.device && inode == other.inode; }
};

// The permission bits for a file that is data, never a program (an info, checksum or recovery file): `bits`
// without the execute ones, which only pieces and the joined file carry over.
constexpr mode_t WithoutExecute(mode_t bits)
{
    return bits & 0666;
}

// What a stat call found, as FileInfo.
FileInfo InfoFromStat(const struct stat& st);

// Looks the path up, following symbolic links. Empty when nothing exists under that path.
std::optional<FileInfo> LookUp(const std::string& path);

// LookUp for a path the user typed: while it runs the system asks the user nothing (a prompt to insert a
// disk, say) and the previous error behaviour is restored afterwards. POSIX systems never ask, so here it is
// LookUp itself; the separate name keeps the place where a run looks at a user's path visible.
std::optional<FileInfo> LookUpWithoutPrompts(const std::string& path);

// The state of the file open under the descriptor, which stays the caller's; empty when it cannot be read.
// A pipe or a terminal is no regular file.
std::optional<FileInfo> DescriptorStatus(int fd);

// An open file descriptor that closes itself. Reads and writes go straight to the descriptor.
class File {
public:
    File() = default;

    // Opens an existing file for reading. Opening never waits: a FIFO without a writer opens at once.
    static File OpenForReading(const std::string& path);
    // Takes over an open descriptor.
    static File Adopt(int fd) { return File(fd, fd < 0 ? errno : 0); }
    // A second open of this file for reading, with an offset of its own that starts at 0; errorCode() tells
    // why it failed.
    File reopenForReading() const;
    // The file's state as the open descriptor sees it; empty when it cannot be read.
    std::optional<FileInfo> status() const;

    bool isOpen() const { return m_descriptor.isOpen(); }
    int descriptor() const { return m_descriptor.get(); }
    // The errno of the failed open, 0 after a successful one.
    int errorCode() const { return m_error; }

    // Reads until `count` bytes are in `buffer`, the end of the file (fewer bytes, no error) or an error.
    Moved readFully(void* buffer, std::size_t count);
    // Writes all `count` bytes unless an error stops it (a write that takes nothing fails with EIO).
    Moved writeFully(const void* buffer, std::size_t count);
    // Reads as readFully does, at `offset`, without moving the file's offset.
    Moved readFullyAt(void* buffer, std::size_t count, std::uint64_t offset) const;
    // Cuts the file back to `length` bytes and puts the offset there: undoes bytes written past it.
    bool cutBackTo(std::uint64_t length);
    // Current offset; empty when the descriptor cannot seek.
    std::optional<std::uint64_t> offset() const;
    // Current length of the open file; empty when it cannot be read.
    std::optional<std::uint64_t> length() const;
    // Sets last-access and last-write times, and the creation time where the system sets one and `times`
    // has one; false when the system refused.
    bool setTimes(const FileTimes& times);
    // Waits until the file's bytes are on the medium; false, with its errno, when the system reports a
    // failure.
    Done syncData();
    // Asks the system to start writing the file's bytes to the medium, without waiting.
    void startWriteback();
    // Closes the descriptor; false, with its errno, when the close reported an error (data may not have
    // reached the disk).
    Done close();

private:
    explicit File(int fd, int error) : m_descriptor(fd), m_error(error) {}

    Descriptor m_descriptor;
    int m_error = 0;
};

} // namespace pelk::platform
