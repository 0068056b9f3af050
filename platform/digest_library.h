#pragma once

// libcrypto's digests, with the library loaded by name the first time a digest needs it. Linked in, it took
// every run 1.8 ms of its start to map and bind (6.0 ms in all, `split` 1.9), while most runs hash with
// the processor's SHA instructions or not at all.

#include <openssl/evp.h>

namespace pelk::platform {

// The calls the digests make, with libcrypto's own signatures.
struct DigestLibrary {
    decltype(&EVP_MD_CTX_new) newContext;
    decltype(&EVP_MD_CTX_free) freeContext;
    decltype(&EVP_MD_fetch) fetch;
    decltype(&EVP_DigestInit_ex2) init;
    decltype(&EVP_DigestUpdate) update;
    decltype(&EVP_DigestFinal_ex) finish;
};

struct DigestAlgorithm {
    const DigestLibrary& calls;
    const EVP_MD* algorithm;
};

// The library's algorithm `name` ("SHA256"), for a caller to keep: an implicit fetch on every initialisation
// costs more than hashing a small piece. Throws std::bad_alloc where the library is not installed or has no
// such algorithm, as the digests do when they cannot be set up.
DigestAlgorithm FetchDigest(const char* name);

} // namespace pelk::platform
