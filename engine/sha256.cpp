#include "sha256.h"

#include <new>
#include <utility>

#include <openssl/evp.h>

namespace pelk {
namespace {

// Fetched once: an implicit fetch on every initialisation costs more than hashing a small piece.
const EVP_MD* Sha256Algorithm()
{
    static const EVP_MD* const algorithm = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    if (!algorithm)
        throw std::bad_alloc();
    return algorithm;
}

void StartMessage(EVP_MD_CTX* context)
{
    if (EVP_DigestInit_ex2(context, Sha256Algorithm(), nullptr) != 1)
        throw std::bad_alloc();
}

} // namespace

Sha256::Sha256() : m_context(EVP_MD_CTX_new())
{
    if (!m_context)
        throw std::bad_alloc();
    try {
        StartMessage(m_context);
    } catch (...) {
        EVP_MD_CTX_free(m_context);
        throw;
    }
}

Sha256::~Sha256()
{
    EVP_MD_CTX_free(m_context);
}

Sha256::Sha256(Sha256&& other) noexcept : m_context(std::exchange(other.m_context, nullptr)) {}

Sha256& Sha256::operator=(Sha256&& other) noexcept
{
    std::swap(m_context, other.m_context);
    return *this;
}

void Sha256::update(const void* data, std::size_t size)
{
    // SHA-256 updates cannot fail once the context is set up.
    EVP_DigestUpdate(m_context, data, size);
}

Sha256Digest Sha256::finish()
{
    Sha256Digest digest{};
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_context, digest.data(), &length);
    StartMessage(m_context);
    return digest;
}

Sha256Digest Sha256::Of(std::string_view bytes)
{
    Sha256 sha;
    sha.update(bytes);
    return sha.finish();
}

} // namespace pelk
