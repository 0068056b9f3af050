// MD5 from the system's cryptography API (bcrypt): this build carries no libcrypto.

#include <new>

#include <windows.h>

#include <bcrypt.h>

#include "recovery/md5.h"

namespace pelk::recovery {
namespace {

// Opened once: opening the provider costs more than hashing a packet.
BCRYPT_ALG_HANDLE Algorithm()
{
    // The lambda runs once, on the first call, even if several threads arrive together. A failure
    // is stored as null, so later calls throw at once without trying again. The handle stays open
    // until the process ends.
    static const BCRYPT_ALG_HANDLE algorithm = [] {
        BCRYPT_ALG_HANDLE opened = nullptr;
        return BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&opened, BCRYPT_MD5_ALGORITHM, nullptr, 0)) ? opened
                                                                                                       : nullptr;
    }();
    if (!algorithm)
        throw std::bad_alloc();
    return algorithm;
}

} // namespace

struct Md5::State {
    // Stays null until BCryptCreateHash succeeds, so a constructor that throws leaves nothing to
    // destroy.
    BCRYPT_HASH_HANDLE hash = nullptr;
    ~State()
    {
        if (hash)
            BCryptDestroyHash(hash);
    }
};

bool Md5Available()
{
    try {
        Algorithm();
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

Md5::Md5() : m_state(std::make_unique<State>())
{
    if (!BCRYPT_SUCCESS(BCryptCreateHash(Algorithm(), &m_state->hash, nullptr, 0, nullptr, 0, 0)))
        throw std::bad_alloc();
}

// Defaulted here and not in the header, because destroying a State needs its full definition.
Md5::~Md5() = default;
Md5::Md5(Md5&&) noexcept = default;
Md5& Md5::operator=(Md5&&) noexcept = default;

void Md5::add(const void* bytes, std::size_t count)
{
    auto* at = static_cast<PUCHAR>(const_cast<void*>(bytes)); // the API only reads them
    while (count > 0) {
        // ULONG has 32 bits and count may have 64, so long input goes in pieces: 2.5 GiB is hashed
        // as 1, 1 and 0.5 GiB.
        const ULONG chunk = count > (ULONG{1} << 30) ? (ULONG{1} << 30) : static_cast<ULONG>(count);
        BCryptHashData(m_state->hash, at, chunk, 0);
        at += chunk;
        count -= chunk;
    }
}

Md5Digest Md5::finish()
{
    Md5Digest digest{};
    // Ends the hash: created without the reusable flag, it takes no further data.
    BCryptFinishHash(m_state->hash, digest.data(), static_cast<ULONG>(digest.size()), 0);
    return digest;
}

} // namespace pelk::recovery
