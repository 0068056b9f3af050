/*
 * Hashes a byte stream through one of two engines, chosen in the constructor. An engaged m_library
 * takes the bytes; otherwise m_message does, so the later calls branch on that one member. Bytes
 * go in through update() or UpdateBoth(), and finish() returns the digest of whichever engine held
 * them.
 */
#include "engine/digest/sha256.h"

#include <new>

#include "engine/digest/sha256_blocks.h"

namespace pelk {

Sha256::Implementation Sha256::Fastest()
{
    return HasShaInstructions() ? Implementation::ShaInstructions : Implementation::Library;
}

bool Sha256::Available()
{
    return HasShaInstructions() || platform::LibraryDigest::Available(platform::DigestKind::Sha256);
}

Sha256::Sha256(Implementation implementation)
{
    if (implementation == Implementation::ShaInstructions && HasShaInstructions())
        return;
    m_library = platform::LibraryDigest::Start(platform::DigestKind::Sha256);
    if (!m_library)
        throw std::bad_alloc();
}

void Sha256::update(const void* data, std::size_t size)
{
    if (m_library)
        m_library->update(data, size);
    else
        m_message.update(static_cast<const std::uint8_t*>(data), size);
}

void Sha256::UpdateBoth(Sha256& first, Sha256& second, const void* data, std::size_t size)
{
    // The paired path needs both objects on m_message; one library digest in the pair sends both
    // through separate updates.
    if (first.m_library || second.m_library) {
        first.update(data, size);
        second.update(data, size);
        return;
    }
    Sha256Message::UpdateBoth(first.m_message, second.m_message, static_cast<const std::uint8_t*>(data), size);
}

Sha256Digest Sha256::finish()
{
    if (!m_library)
        return m_message.finish();
    Sha256Digest digest{};
    m_library->finish(digest.data());
    return digest;
}

} // namespace pelk
