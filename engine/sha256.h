#pragma once

// SHA-256 of a stream of bytes, computed by libcrypto (which uses the processor's SHA instructions where it
// has them), and the hexadecimal form digests take in checksum files.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct evp_md_ctx_st;

namespace pelk {

using Sha256Digest = std::array<std::uint8_t, 32>;

// An incremental digest: update() any number of times, then finish(). One object belongs to one thread at a
// time; objects on different threads are independent.
class Sha256 {
public:
    // Throws std::bad_alloc when libcrypto cannot set a digest up (out of memory, or a library configured
    // without SHA-256): there is nothing a caller could do instead.
    Sha256();
    ~Sha256();
    Sha256(Sha256&& other) noexcept;
    Sha256& operator=(Sha256&& other) noexcept;
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    // Appends `size` bytes at `data` to the message.
    void update(const void* data, std::size_t size);
    void update(std::string_view bytes) { update(bytes.data(), bytes.size()); }

    // The digest of every byte given since construction or the last finish(); the object then starts a new,
    // empty message.
    Sha256Digest finish();

    // The digest of `bytes` in one call.
    static Sha256Digest Of(std::string_view bytes);

private:
    evp_md_ctx_st* m_context = nullptr;
};

// The 64 lower-case hexadecimal digits of `digest`, as sha256sum prints them.
std::string ToHex(const Sha256Digest& digest);

// The digest that exactly 64 hexadecimal digits of either case spell; empty for anything else.
std::optional<Sha256Digest> DigestFromHex(std::string_view hex);

} // namespace pelk
