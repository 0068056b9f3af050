/*
 * Computes SHA-256 through libcrypto's functions, reached by way of a table of calls fetched once
 * and shared by every digest. A context is created and initialised together, takes updates, and is
 * initialised again after each finish. Failures to set one up surface as std::bad_alloc.
 */
#include <new>

#include "platform/digest_library.h"
#include "engine/digest/sha256_library.h"

namespace pelk {
namespace {

const platform::DigestAlgorithm& Library()
{
    // An exception here leaves the static uninitialised, so the next call fetches again.
    static const platform::DigestAlgorithm library = platform::FetchDigest("SHA256");
    return library;
}

void StartMessage(EVP_MD_CTX* context)
{
    const platform::DigestAlgorithm& library = Library();
    if (library.calls.init(context, library.algorithm, nullptr) != 1)
        throw std::bad_alloc();
}

} // namespace

bool LibraryDigestAvailable()
{
    try {
        Library();
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

evp_md_ctx_st* NewLibraryDigest()
{
    const platform::DigestLibrary& calls = Library().calls;
    EVP_MD_CTX* context = calls.newContext();
    if (!context)
        throw std::bad_alloc();
    try {
        StartMessage(context);
    } catch (...) {
        // Nobody else holds the context yet, so a failed start has to free it here.
        calls.freeContext(context);
        throw;
    }
    return context;
}

void FreeLibraryDigest(evp_md_ctx_st* context)
{
    Library().calls.freeContext(context);
}

void UpdateLibraryDigest(evp_md_ctx_st* context, const void* data, std::size_t size)
{
    // SHA-256 updates cannot fail once the context is set up.
    Library().calls.update(context, data, size);
}

Sha256Digest FinishLibraryDigest(evp_md_ctx_st* context)
{
    Sha256Digest digest{};
    unsigned int length = 0;
    Library().calls.finish(context, digest.data(), &length);
    // Runs after the digest is copied out, because initialising discards the finished message.
    StartMessage(context);
    return digest;
}

} // namespace pelk
