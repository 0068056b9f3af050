#pragma once

// MD5, which the recovery files use for every packet, file and slice, and CRC-32 for slices.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace pelk::recovery {

using Md5Digest = std::array<std::uint8_t, 16>;

class Md5 {
public:
    Md5();
    ~Md5();
    Md5(Md5&&) noexcept;
    Md5& operator=(Md5&&) noexcept;
    Md5(const Md5&) = delete;
    Md5& operator=(const Md5&) = delete;

    void add(const void* bytes, std::size_t count);
    void add(std::string_view bytes) { add(bytes.data(), bytes.size()); }
    // Adds `count` zero bytes.
    void addZeros(std::uint64_t count);
    // The digest of everything added; the object is then spent.
    Md5Digest finish();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Whether MD5 can be computed here at all: the library that computes it (libcrypto on Linux, the system's
// cryptography API on Windows) loads. A run that needs it asks first, so that a machine without the library
// refuses it instead of failing part-way.
bool Md5Available();

Md5Digest Md5Of(const void* bytes, std::size_t count);
inline Md5Digest Md5Of(std::string_view bytes)
{
    return Md5Of(bytes.data(), bytes.size());
}

// CRC-32 (the one of zlib and the recovery files), continued from `crc` (0 to start).
std::uint32_t Crc32(std::uint32_t crc, const void* bytes, std::size_t count);
std::uint32_t Crc32Zeros(std::uint32_t crc, std::uint64_t count);

} // namespace pelk::recovery
