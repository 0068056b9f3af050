// SHA-256 from the system's cryptography API (bcrypt), where the processor lacks the SHA instructions:
// this build carries no libcrypto.

#include <new>

#include <windows.h>

#include <bcrypt.h>

#include "engine/digest/sha256_library.h"

// The context is named by libcrypto's type; here that type holds the system's hash object.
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

} // namespace

bool LibraryDigestAvailable()
{
    try {
        Sha256Algorithm();
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

evp_md_ctx_st* NewLibraryDigest()
{
    BCRYPT_HASH_HANDLE hash = nullptr;
    // Reusable: finishing a message leaves the object ready for the next one.
    if (!BCRYPT_SUCCESS(
            BCryptCreateHash(Sha256Algorithm(), &hash, nullptr, 0, nullptr, 0, BCRYPT_HASH_REUSABLE_FLAG)))
        throw std::bad_alloc();
    return new evp_md_ctx_st{hash};
}

void FreeLibraryDigest(evp_md_ctx_st* context)
{
    BCryptDestroyHash(context->hash);
    delete context;
}

void UpdateLibraryDigest(evp_md_ctx_st* context, const void* data, std::size_t size)
{
    auto* bytes = static_cast<PUCHAR>(const_cast<void*>(data)); // the API only reads them
    while (size > 0) {
        const ULONG chunk = size > (ULONG{1} << 30) ? (ULONG{1} << 30) : static_cast<ULONG>(size);
        BCryptHashData(context->hash, bytes, chunk, 0);
        bytes += chunk;
        size -= chunk;
    }
}

Sha256Digest FinishLibraryDigest(evp_md_ctx_st* context)
{
    Sha256Digest digest{};
    BCryptFinishHash(context->hash, digest.data(), static_cast<ULONG>(digest.size()), 0);
    return digest;
}

} // namespace pelk
