#pragma once

// The system's digests: libcrypto on Linux, loaded by name the first time a digest needs it (linked in, it
// took every run 1.8 ms of its start to map and bind, while most runs hash with the processor's SHA
// instructions or not at all), the cryptography API (bcrypt) on Windows.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

namespace pelk::platform {

enum class DigestKind {
    Sha256, // 32 bytes
    Md5,    // 16 bytes
};

// One message being hashed by the system's library. One object belongs to one thread at a time.
class LibraryDigest {
public:
    // Whether the library loads and has `kind`: false on a machine without libcrypto. The library is loaded
    // once for the process; a run that needs a digest asks at its start and refuses before it writes.
    static bool Available(DigestKind kind);
    // A digest of an empty message; none where the library is not there or cannot set one up.
    static std::optional<LibraryDigest> Start(DigestKind kind);

    ~LibraryDigest();
    LibraryDigest(LibraryDigest&& other) noexcept
        : m_kind(other.m_kind)
        , m_context(std::exchange(other.m_context, nullptr))
    {
    }
    LibraryDigest& operator=(LibraryDigest&& other) noexcept
    {
        std::swap(m_kind, other.m_kind);
        std::swap(m_context, other.m_context);
        return *this;
    }
    LibraryDigest(const LibraryDigest&) = delete;
    LibraryDigest& operator=(const LibraryDigest&) = delete;

    // Appends `size` bytes at `data` to the message.
    void update(const void* data, std::size_t size);
    // Writes the digest of the message (as many bytes as `kind` has) to `digest`; the object then holds a
    // new, empty message.
    void finish(std::uint8_t* digest);

private:
    LibraryDigest(DigestKind kind, void* context) : m_kind(kind), m_context(context) {}

    DigestKind m_kind;
    void* m_context; // the library's own; null once moved from
};

} // namespace pelk::platform
