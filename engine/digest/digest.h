#pragma once

// Digests of any algorithm this program knows, seen the same way by every run: a digest's bytes, a message
// being hashed, and what a run needs to know of an algorithm (its names in checksum files, its length, and
// whether this machine can compute it). A new algorithm is one more DigestAlgorithm in digest_algorithms.cpp.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pelk {

// The bytes of the longest digest a known algorithm makes (512 bits).
inline constexpr std::size_t kLongestDigest = 64;

// The bytes of one digest.
class Digest {
public:
    Digest() = default;
    // At most kLongestDigest bytes; more are cut off.
    explicit Digest(std::span<const std::uint8_t> bytes)
        : m_size(static_cast<std::uint8_t>(std::min(bytes.size(), kLongestDigest)))
    {
        std::copy_n(bytes.begin(), m_size, m_bytes.begin());
    }
    // An algorithm's own fixed-size digest.
    template <std::size_t Size>
    Digest(const std::array<std::uint8_t, Size>& bytes) // NOLINT(google-explicit-constructor): the same value
        : Digest(std::span<const std::uint8_t>(bytes))
    {
        static_assert(Size <= kLongestDigest);
    }

    std::span<const std::uint8_t> bytes() const { return {m_bytes.data(), m_size}; }
    std::size_t size() const { return m_size; }

    friend bool operator==(const Digest& a, const Digest& b) = default; // the bytes past size() stay 0

private:
    std::array<std::uint8_t, kLongestDigest> m_bytes{};
    std::uint8_t m_size = 0;
};

// One message being hashed: update() any number of times, then finish(). One object belongs to one thread
// at a time; objects on different threads are independent.
class Hasher {
public:
    virtual ~Hasher() = default;
    // Appends `size` bytes at `data` to the message.
    virtual void update(const void* data, std::size_t size) = 0;
    void update(std::string_view bytes) { update(bytes.data(), bytes.size()); }
    // The digest of every byte given since the start or the last finish(); a new, empty message begins.
    virtual Digest finish() = 0;

    // first.update(data, size) and second.update(data, size): in one pass where both are of an algorithm
    // that can hash two messages together (SHA-256 with the processor's instructions, in about two thirds
    // of the time of both).
    static void UpdateBoth(Hasher& first, Hasher& second, const void* data, std::size_t size);

protected:
    // Appends the bytes to this message and to `other`'s together; false, and nothing appended, where this
    // algorithm cannot do that with `other`.
    virtual bool updateTogether(Hasher& other, const void* data, std::size_t size);
};

// What a run needs to know of a digest algorithm. A checksum file of it holds lines of hexDigits()
// hexadecimal digits, or tagged ones ("TAG (NAME) = DIGEST"), and is called the set's base name and
// `extension`.
struct DigestAlgorithm {
    std::string_view tag;       // in tagged lines, as the algorithm's own checksum tool writes it: "SHA256"
    std::string_view extension; // of a set's checksum file: ".sha256"
    std::size_t size = 0;       // bytes of a digest
    // Whether this machine can compute the digest: not where the processor lacks the instructions and the
    // system's library cannot be loaded. Asked once, at the start of a run that needs it, which refuses
    // before it writes anything.
    bool (*available)() = nullptr;
    // A hasher of an empty message, where available() is true. Throws std::bad_alloc where it cannot be set
    // up (out of memory): there is nothing a caller could do instead.
    std::unique_ptr<Hasher> (*start)() = nullptr;

    std::size_t hexDigits() const { return 2 * size; }
};

const DigestAlgorithm& Sha256Algorithm();
// Every algorithm a set's checksum file may use, the one a division writes unless told otherwise first.
std::span<const DigestAlgorithm* const> DigestAlgorithms();
inline const DigestAlgorithm& DefaultDigest()
{
    return *DigestAlgorithms().front();
}

// The digest's lower-case hexadecimal digits, as the checksum tools print them.
std::string ToHex(const Digest& digest);
// The digest of `algorithm` that exactly its hexDigits() hexadecimal digits of either case spell; empty for
// anything else.
std::optional<Digest> DigestFromHex(std::string_view hex, const DigestAlgorithm& algorithm);

} // namespace pelk
