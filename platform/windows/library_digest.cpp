#include "platform/library_digest.h"

#include <array>
#include <utility>

#include "win32.h"

#include <bcrypt.h>

namespace pelk::platform {
namespace {

// Opened once for the process: opening a provider costs more than hashing a small piece. Null where the
// system lacks the algorithm.
BCRYPT_ALG_HANDLE Algorithm(DigestKind kind)
{
    static const std::array<BCRYPT_ALG_HANDLE, 2> algorithms = [] {
        const auto open = [](LPCWSTR name) {
            BCRYPT_ALG_HANDLE opened = nullptr;
            return BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&opened, name, nullptr, BCRYPT_HASH_REUSABLE_FLAG))
                       ? opened
                       : nullptr;
        };
        return std::array{open(BCRYPT_SHA256_ALGORITHM), open(BCRYPT_MD5_ALGORITHM)};
    }();
    return algorithms[kind == DigestKind::Sha256 ? 0 : 1];
}

ULONG DigestSize(DigestKind kind)
{
    return kind == DigestKind::Sha256 ? 32 : 16;
}

} // namespace

bool LibraryDigest::Available(DigestKind kind)
{
    return Algorithm(kind) != nullptr;
}

std::optional<LibraryDigest> LibraryDigest::Start(DigestKind kind)
{
    BCRYPT_HASH_HANDLE hash = nullptr;
    // Reusable: finishing a message leaves the object ready for the next one.
    if (!Algorithm(kind) ||
        !BCRYPT_SUCCESS(BCryptCreateHash(Algorithm(kind), &hash, nullptr, 0, nullptr, 0, BCRYPT_HASH_REUSABLE_FLAG)))
        return std::nullopt;
    return LibraryDigest(kind, hash);
}

LibraryDigest::~LibraryDigest()
{
    if (m_context)
        BCryptDestroyHash(m_context);
}

void LibraryDigest::update(const void* data, std::size_t size)
{
    auto* bytes = static_cast<PUCHAR>(const_cast<void*>(data)); // the API only reads them
    while (size > 0) {
        const ULONG chunk = size > (ULONG{1} << 30) ? (ULONG{1} << 30) : static_cast<ULONG>(size);
        BCryptHashData(m_context, bytes, chunk, 0);
        bytes += chunk;
        size -= chunk;
    }
}

void LibraryDigest::finish(std::uint8_t* digest)
{
    BCryptFinishHash(m_context, digest, DigestSize(m_kind), 0);
}

} // namespace pelk::platform
