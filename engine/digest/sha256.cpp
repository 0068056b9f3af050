#include "engine/digest/sha256.h"

#include <utility>

#include "engine/digest/sha256_library.h"

namespace pelk {

Sha256::Implementation Sha256::Fastest()
{
    return HasShaInstructions() ? Implementation::ShaInstructions : Implementation::Library;
}

bool Sha256::Available()
{
    return HasShaInstructions() || LibraryDigestAvailable();
}

Sha256::Sha256(Implementation implementation)
{
    if (implementation == Implementation::Library || !HasShaInstructions())
        m_context = NewLibraryDigest();
}

Sha256::~Sha256()
{
    if (m_context)
        FreeLibraryDigest(m_context);
}

Sha256::Sha256(Sha256&& other) noexcept
    : m_context(std::exchange(other.m_context, nullptr))
    , m_message(other.m_message)
{
}

Sha256& Sha256::operator=(Sha256&& other) noexcept
{
    std::swap(m_context, other.m_context);
    std::swap(m_message, other.m_message);
    return *this;
}

void Sha256::update(const void* data, std::size_t size)
{
    if (m_context)
        UpdateLibraryDigest(m_context, data, size);
    else
        m_message.update(static_cast<const std::uint8_t*>(data), size);
}

void Sha256::UpdateBoth(Sha256& first, Sha256& second, const void* data, std::size_t size)
{
    if (first.m_context || second.m_context) {
        first.update(data, size);
        second.update(data, size);
        return;
    }
    Sha256Message::UpdateBoth(first.m_message, second.m_message, static_cast<const std::uint8_t*>(data), size);
}

Sha256Digest Sha256::finish()
{
    return m_context ? FinishLibraryDigest(m_context) : m_message.finish();
}

Sha256Digest Sha256::Of(std::string_view bytes)
{
    Sha256 sha;
    sha.update(bytes);
    return sha.finish();
}

} // namespace pelk
