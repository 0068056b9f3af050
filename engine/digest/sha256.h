#pragma once

// SHA-256 of a stream of bytes, computed by this program's own code where the processor has the SHA
// instructions (it can hash two messages of the same bytes together), else by libcrypto. Runs reach it as
// one DigestAlgorithm (digest.h).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/digest/digest.h"
#include "engine/digest/sha256_message.h"
#include "platform/library_digest.h"

namespace pelk {

// An incremental digest: update() any number of times, then finish(). One object belongs to one thread at a
// time; objects on different threads are independent.
class Sha256 {
public:
    enum class Implementation {
        Library,        // libcrypto (the system's cryptography API on Windows)
        ShaInstructions // Sha256Message
    };
    // ShaInstructions where the processor has them, else Library.
    static Implementation Fastest();
    // Whether a digest can be set up at all: not where the processor lacks the SHA instructions and
    // libcrypto cannot be loaded. A run that needs digests asks first, and refuses before it writes.
    static bool Available();

    // ShaInstructions falls back to Library where the processor lacks them. Throws std::bad_alloc when the
    // library, which Available() found, cannot set a digest up (out of memory): there is nothing a caller
    // could do instead.
    explicit Sha256(Implementation implementation = Fastest());
    Sha256(Sha256&& other) noexcept = default;
    Sha256& operator=(Sha256&& other) noexcept = default;
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    // Appends `size` bytes at `data` to the message.
    void update(const void* data, std::size_t size);
    void update(std::string_view bytes) { update(bytes.data(), bytes.size()); }

    // first.update(data, size) and second.update(data, size), in about two thirds of the time of both
    // where both hash with the SHA instructions.
    static void UpdateBoth(Sha256& first, Sha256& second, const void* data, std::size_t size);

    // The digest of every byte given since construction or the last finish(); the object then starts a new,
    // empty message.
    Sha256Digest finish();


    Implementation implementation() const
    {
        return m_library ? Implementation::Library : Implementation::ShaInstructions;
    }

private:
    std::optional<platform::LibraryDigest> m_library; // none with the SHA instructions
    Sha256Message m_message;
};

} // namespace pelk
