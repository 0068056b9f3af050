/*
 * Computes MD5 through functions fetched from a library at run time, and CRC-32 through zlib. An
 * Md5 object starts its context when constructed, takes bytes in any number of pieces, and is used
 * up by finish.
 */
#include "md5.h"

#include <new>

#include <zlib.h>

#include "platform/digest_library.h"

namespace pelk::recovery {
namespace {

const platform::DigestAlgorithm& Library()
{
    // If FetchDigest throws, the static stays unset and the next call tries again.
    static const platform::DigestAlgorithm library = platform::FetchDigest("MD5");
    return library;
}

} // namespace

struct Md5::State {
    // Declared before `context`, whose initializer uses it.
    const platform::DigestAlgorithm& library = Library();
    EVP_MD_CTX* context = library.calls.newContext();
    ~State() { library.calls.freeContext(context); }
};

bool Md5Available()
{
    try {
        Library();
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

Md5::Md5() : m_state(std::make_unique<State>())
{
    // When this throws, m_state is already built, so its destructor still frees the context.
    if (!m_state->context || m_state->library.calls.init(m_state->context, m_state->library.algorithm, nullptr) != 1)
        throw std::bad_alloc();
}

Md5::~Md5() = default;
Md5::Md5(Md5&&) noexcept = default;
Md5& Md5::operator=(Md5&&) noexcept = default;

void Md5::add(const void* bytes, std::size_t count)
{
    // An empty piece, perhaps with a null pointer, never reaches the library.
    if (count > 0)
        m_state->library.calls.update(m_state->context, bytes, count);
}

void Md5::addZeros(std::uint64_t count)
{
    static constexpr std::array<std::uint8_t, 4096> kZeros{};
    while (count > 0) {
        // 10000 zeros go as 4096, 4096 and 1808.
        const std::size_t now = count < kZeros.size() ? static_cast<std::size_t>(count) : kZeros.size();
        add(kZeros.data(), now);
        count -= now;
    }
}

Md5Digest Md5::finish()
{
    Md5Digest digest{};
    unsigned int length = 0;
    m_state->library.calls.finish(m_state->context, digest.data(), &length);
    return digest;
}

Md5Digest Md5Of(const void* bytes, std::size_t count)
{
    Md5 md5;
    md5.add(bytes, count);
    return md5.finish();
}

std::uint32_t Crc32(std::uint32_t crc, const void* bytes, std::size_t count)
{
    // crc32_z takes a size_t, where crc32 would cut the count to 32 bits.
    return static_cast<std::uint32_t>(crc32_z(crc, static_cast<const Bytef*>(bytes), count));
}

std::uint32_t Crc32Zeros(std::uint32_t crc, std::uint64_t count)
{
    static constexpr std::array<std::uint8_t, 4096> kZeros{};
    while (count > 0) {
        const std::size_t now = count < kZeros.size() ? static_cast<std::size_t>(count) : kZeros.size();
        crc = Crc32(crc, kZeros.data(), now);
        count -= now;
    }
    // A count of 0 returns `crc` unchanged.
    return crc;
}

} // namespace pelk::recovery
