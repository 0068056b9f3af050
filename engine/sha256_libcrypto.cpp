#include <new>

#include <openssl/evp.h>

#include "sha256_library.h"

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

evp_md_ctx_st* NewLibraryDigest()
{
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    if (!context)
        throw std::bad_alloc();
    try {
        StartMessage(context);
    } catch (...) {
        EVP_MD_CTX_free(context);
        throw;
    }
    return context;
}

void FreeLibraryDigest(evp_md_ctx_st* context)
{
    EVP_MD_CTX_free(context);
}

void UpdateLibraryDigest(evp_md_ctx_st* context, const void* data, std::size_t size)
{
    // SHA-256 updates cannot fail once the context is set up.
    EVP_DigestUpdate(context, data, size);
}

Sha256Digest FinishLibraryDigest(evp_md_ctx_st* context)
{
    Sha256Digest digest{};
    unsigned int length = 0;
    EVP_DigestFinal_ex(context, digest.data(), &length);
    StartMessage(context);
    return digest;
}

} // namespace pelk
