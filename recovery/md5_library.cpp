// MD5 from the system's library (platform/library_digest.h).

#include <new>

#include "md5.h"
#include "platform/library_digest.h"

namespace pelk::recovery {

struct Md5::State {
    platform::LibraryDigest digest;
};

bool Md5Available()
{
    return platform::LibraryDigest::Available(platform::DigestKind::Md5);
}

Md5::Md5()
{
    // The library was there when the run asked Md5Available(): what fails now is memory.
    std::optional<platform::LibraryDigest> digest = platform::LibraryDigest::Start(platform::DigestKind::Md5);
    if (!digest)
        throw std::bad_alloc();
    m_state = std::make_unique<State>(State{std::move(*digest)});
}

Md5::~Md5() = default;
Md5::Md5(Md5&&) noexcept = default;
Md5& Md5::operator=(Md5&&) noexcept = default;

void Md5::add(const void* bytes, std::size_t count)
{
    m_state->digest.update(bytes, count);
}

Md5Digest Md5::finish()
{
    Md5Digest digest{};
    m_state->digest.finish(digest.data());
    return digest;
}

} // namespace pelk::recovery
