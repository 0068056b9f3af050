// MD5 from libcrypto, loaded when first needed (see platform/digest_library.h).

#include <new>

#include "md5.h"
#include "platform/digest_library.h"

namespace pelk::recovery {
namespace {

const platform::DigestAlgorithm& Library()
{
    // If FetchDigest throws, the static stays uninitialized and the next call tries again.
    static const platform::DigestAlgorithm library = platform::FetchDigest("MD5");
    return library;
}

} // namespace

struct Md5::State {
    const platform::DigestAlgorithm& library = Library();
    // Declared after library because members are initialized in that order and this one calls
    // through it.
    EVP_MD_CTX* context = library.calls.newContext();
    ~State() { library.calls.freeContext(context); }
};

bool Md5Available()
{
    try {
        Library();
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

Md5::Md5() : m_state(std::make_unique<State>())
{
    // The context is tested first so that init never gets a null one. m_state is complete by now,
    // so throwing still runs ~State.
    if (!m_state->context || m_state->library.calls.init(m_state->context, m_state->library.algorithm, nullptr) != 1)
        throw std::bad_alloc();
}

// Defaulted here, where State is complete, as unique_ptr needs to delete it.
Md5::~Md5() = default;
Md5::Md5(Md5&&) noexcept = default;
Md5& Md5::operator=(Md5&&) noexcept = default;

void Md5::add(const void* bytes, std::size_t count)
{
    // An empty view may carry a null pointer, so nothing is passed on for it.
    if (count > 0)
        m_state->library.calls.update(m_state->context, bytes, count);
}

Md5Digest Md5::finish()
{
    Md5Digest digest{};
    unsigned int length = 0;
    m_state->library.calls.finish(m_state->context, digest.data(), &length);
    return digest;
}

} // namespace pelk::recovery
