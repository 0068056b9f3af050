// SHA-256 from the system's cryptography API (bcrypt), which uses the processor's SHA instructions where it
// has them: this build carries no libcrypto.

#include "engine/sha256.h"

#include <new>
#include <utility>

#include <windows.h>

#include <bcrypt.h>

// The header names the context by libcrypto's type; here that type holds the system's hash object.
struct evp_md_ctx_st {
    BCRYPT_HASH_HANDLE hash = nullptr;
};

namespace pelk {
namespace {

// Opened once: opening the provider costs more than hashing a small piece.
BCRYPT_ALG_HANDLE Sha256Algorithm()
{
    static const BCRYPT_ALG_HANDLE algorithm = [] {
        BCRYPT_ALG_HANDLE opened = nullptr;
        return BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&opened, BCRYPT_SHA256_ALGORITHM, nullptr,
                                                          BCRYPT_HASH_REUSABLE_FLAG))
                   ? opened
                   : nullptr;
    }();
    if (!algorithm)
        throw std::bad_alloc();
    return algorithm;
}

BCRYPT_HASH_HANDLE NewHash()
{
    BCRYPT_HASH_HANDLE hash = nullptr;
    // Reusable: finishing a message leaves the object ready for the next one.
    if (!BCRYPT_SUCCESS(
            BCryptCreateHash(Sha256Algorithm(), &hash, nullptr, 0, nullptr, 0, BCRYPT_HASH_REUSABLE_FLAG)))
        throw std::bad_alloc();
    return hash;
}

} // namespace

Sha256::Sha256() : m_context(new evp_md_ctx_st)
{
    try {
        m_context->hash = NewHash();
    } catch (...) {
        delete m_context;
        throw;
    }
}

Sha256::~Sha256()
{
    if (m_context)
        BCryptDestroyHash(m_context->hash);
    delete m_context;
}

Sha256::Sha256(Sha256&& other) noexcept : m_context(std::exchange(other.m_context, nullptr)) {}

Sha256& Sha256::operator=(Sha256&& other) noexcept
{
    std::swap(m_context, other.m_context);
    return *this;
}

void Sha256::update(const void* data, std::size_t size)
{
    auto* bytes = static_cast<PUCHAR>(const_cast<void*>(data)); // the API only reads them
    while (size > 0) {
        const ULONG chunk = size > (ULONG{1} << 30) ? (ULONG{1} << 30) : static_cast<ULONG>(size);
        BCryptHashData(m_context->hash, bytes, chunk, 0);
        bytes += chunk;
        size -= chunk;
    }
}

Sha256Digest Sha256::finish()
{
    Sha256Digest digest{};
    BCryptFinishHash(m_context->hash, digest.data(), static_cast<ULONG>(digest.size()), 0);
    return digest;
}

Sha256Digest Sha256::Of(std::string_view bytes)
{
    Sha256 sha;
    sha.update(bytes);
    return sha.finish();
}

} // namespace pelk
