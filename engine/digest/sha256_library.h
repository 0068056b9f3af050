#pragma once

// The system's SHA-256, behind Sha256 where the processor lacks the SHA instructions: libcrypto on Linux
// (sha256_libcrypto.cpp), the cryptography API on Windows (windows/sha256_bcrypt.cpp).

#include <cstddef>

#include "engine/digest/sha256_message.h"

struct evp_md_ctx_st; // the library's context; on Windows a type of that file's own

namespace pelk {

// Whether the library can be loaded and sets SHA-256 up: false on a machine without libcrypto.
bool LibraryDigestAvailable();
// A new digest with an empty message. Throws std::bad_alloc when the library cannot set one up.
evp_md_ctx_st* NewLibraryDigest();
void FreeLibraryDigest(evp_md_ctx_st* context);
void UpdateLibraryDigest(evp_md_ctx_st* context, const void* data, std::size_t size);
// The digest of the message so far; the context then holds a new, empty message.
Sha256Digest FinishLibraryDigest(evp_md_ctx_st* context);

} // namespace pelk
