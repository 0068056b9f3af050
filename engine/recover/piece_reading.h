#pragma once

// Reading a piece through once, for the digests the recovery files and the checksum file compare it by.

#include <cstdint>
#include <functional>
#include <span>

namespace pelk {

// The head of a file that the recovery files' file descriptions digest on their own (its first 16 KiB).
inline constexpr std::uint64_t kPieceHeadLength = 16384;

// The part of `chunk`, read at `offset`, that lies in the head.
std::size_t HeadPart(std::span<const std::uint8_t> chunk, std::uint64_t offset);

// Hands the first `length` bytes of the file open on `fd` to `take` in order, a chunk at a time with its
// offset. True when every byte was handed over: false once a read falls short or `take` returns false.
bool ReadInChunks(int fd, std::uint64_t length,
                  const std::function<bool(std::span<const std::uint8_t> chunk, std::uint64_t offset)>& take);

} // namespace pelk
