#pragma once

// The SHA-256 compression function over whole 64-byte blocks, with the processor's SHA instructions: one
// message at a time, or two at once. The instructions' rounds wait several cycles for their result, so the
// rounds of two independent messages interleaved keep the unit busy where one message leaves it idle.

#include <array>
#include <cstddef>
#include <cstdint>

namespace pelk {

inline constexpr std::size_t kSha256BlockSize = 64;

// The working state H0..H7 of a message.
using Sha256State = std::array<std::uint32_t, 8>;

// The state of every message before its first block.
inline constexpr Sha256State kSha256InitialState = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                                    0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// Whether this processor runs the functions below (the SHA extensions and SSE4.1), and this build has them.
bool HasShaInstructions();

// Compresses `blocks` consecutive 64-byte blocks at `data` (any alignment) into `state`. Only where
// HasShaInstructions().
void CompressSha256Blocks(Sha256State& state, const std::uint8_t* data, std::size_t blocks);

// The same for two messages at once, `blocks` blocks of each; the two may overlap or be the same bytes.
void CompressSha256BlockPairs(Sha256State& first, const std::uint8_t* firstData, Sha256State& second,
                              const std::uint8_t* secondData, std::size_t blocks);

} // namespace pelk
