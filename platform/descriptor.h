#pragma once

// Open descriptors: the one type that owns one, and the calls the engine makes on a descriptor it was given
// (standard input and output) or on a copy of a run's open file (the reader threads).

#include <cstddef>
#include <cstdint>
#include <utility>

namespace pelk::platform {

// How a call that moves no bytes ended: true when it succeeded, else `error` is the errno of its failure.
struct Done {
    int error = 0;
    explicit operator bool() const { return error == 0; }
};

// An open descriptor with one owner, closed when the owner goes; moved, never copied. -1 holds none.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) noexcept : m_fd(fd) {}
    ~Descriptor() { close(); }
    Descriptor(Descriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        if (this != &other) {
            close();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    // Closes it; false when the close reported an error (written data may not have reached the medium).
    // The descriptor is let go either way.
    Done close();

private:
    int m_fd = -1;
};

// What a read or a write on a descriptor moved, and the errno of the failure that stopped it (0: none).
struct Moved {
    std::size_t bytes = 0;
    int error = 0;
};

// One read of up to `count` bytes at the descriptor's own offset: `bytes` 0 without an error at the end of
// the input. An interrupted read is made again unless an interrupting signal (platform/interruption.h) has
// arrived: then it fails with EINTR, so that a run waiting on a pipe notices the request to stop.
Moved ReadSome(int fd, void* buffer, std::size_t count);
// One write of up to `count` bytes, as ReadSome's one read: the bytes written, or the errno.
Moved WriteSome(int fd, const void* buffer, std::size_t count);
// Writes all `count` bytes at the descriptor's own offset unless a write fails (a write that takes nothing
// fails with EIO); interrupted writes are made again as ReadSome's reads are.
Moved WriteAll(int fd, const void* buffer, std::size_t count);
// Makes the descriptor pass bytes as they are, no line ends translated (nothing to do where descriptors
// carry bytes).
void UseBinaryMode(int fd);

// A second descriptor for the same open file, closed on exec, or the errno of the failure when none can be
// made. A read at an offset through the copy never disturbs what the original reads or writes next.
struct Duplicate {
    Descriptor copy;
    int error = 0;
};
Duplicate DuplicateDescriptor(int fd);
// One read of up to `count` bytes at `offset`, the descriptor's own offset left alone: the bytes read (0, no
// error, at the end of the file) or the errno of its failure. An interrupted call is retried.
Moved ReadAt(int fd, void* buffer, std::size_t count, std::uint64_t offset);
// Reads at `offset` until `count` bytes are in `buffer`, the end of the file or an error, the descriptor's
// own offset left alone: the bytes read, with the errno of the read that failed (0 at the end of the file).
Moved ReadFullyAt(int fd, void* buffer, std::size_t count, std::uint64_t offset);
// The first offset from `offset` on where the file open on `fd` may hold bytes other than a hole's zeros:
// `offset` itself where the system cannot tell, `end` when only a hole follows.
std::uint64_t NextDataAt(int fd, std::uint64_t offset, std::uint64_t end);
// Writes all `count` bytes at `offset` unless a write fails (one that takes nothing fails with EIO), the
// descriptor's own offset left alone.
Moved WriteFullyAt(int fd, const void* buffer, std::size_t count, std::uint64_t offset);
// How many descriptors this process may hold open at once.
std::size_t DescriptorLimit();
// Lets the process hold at least `count` descriptors open at once, as far as its hard limit allows (where
// the system has such a limit).
void RaiseDescriptorLimit(std::uint64_t count);
// Grows this process's table of descriptors now to hold at least `count`. The table grows by doubling, and
// while threads share it each growth waits until every processor has passed a quiescent point
// (milliseconds on a busy machine): a program that starts threads before its first run calls this first.
void ReserveDescriptorTable(std::size_t count);

} // namespace pelk::platform
