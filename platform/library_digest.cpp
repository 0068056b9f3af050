#include "library_digest.h"

#include <dlfcn.h>

#include <array>
#include <utility>

#include <openssl/evp.h>

namespace pelk::platform {
namespace {

// openssl/evp.h declares the calls of this major version, which is the library's ABI.
static_assert(OPENSSL_VERSION_MAJOR == 3);
constexpr const char* kLibraryName = "libcrypto.so.3";

// The calls the digests make, with libcrypto's own signatures.
struct Calls {
    decltype(&EVP_MD_CTX_new) newContext;
    decltype(&EVP_MD_CTX_free) freeContext;
    decltype(&EVP_MD_fetch) fetch;
    decltype(&EVP_DigestInit_ex2) init;
    decltype(&EVP_DigestUpdate) update;
    decltype(&EVP_DigestFinal_ex) finish;
};

template <typename Function> bool Bind(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

std::optional<Calls> Load()
{
    // Never closed: the digests it makes may live until the process ends.
    void* const library = ::dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return std::nullopt;
    Calls calls{};
    if (Bind(library, "EVP_MD_CTX_new", calls.newContext) && Bind(library, "EVP_MD_CTX_free", calls.freeContext)
        && Bind(library, "EVP_MD_fetch", calls.fetch) && Bind(library, "EVP_DigestInit_ex2", calls.init)
        && Bind(library, "EVP_DigestUpdate", calls.update) && Bind(library, "EVP_DigestFinal_ex", calls.finish))
        return calls;
    return std::nullopt;
}

// The library, loaded once for the process; null where it is not installed.
const Calls* Library()
{
    static const std::optional<Calls> calls = Load();
    return calls ? &*calls : nullptr;
}

// The library's algorithm, fetched once for the process: an implicit fetch on every initialisation costs
// more than hashing a small piece. Null where the library is not there or lacks it.
const EVP_MD* Algorithm(DigestKind kind)
{
    static const std::array<const EVP_MD*, 2> algorithms = [] {
        const Calls* calls = Library();
        if (!calls)
            return std::array<const EVP_MD*, 2>{};
        return std::array<const EVP_MD*, 2>{calls->fetch(nullptr, "SHA256", nullptr),
                                            calls->fetch(nullptr, "MD5", nullptr)};
    }();
    return algorithms[kind == DigestKind::Sha256 ? 0 : 1];
}

EVP_MD_CTX* ContextOf(void* context)
{
    return static_cast<EVP_MD_CTX*>(context);
}

} // namespace

bool LibraryDigest::Available(DigestKind kind)
{
    return Algorithm(kind) != nullptr;
}

std::optional<LibraryDigest> LibraryDigest::Start(DigestKind kind)
{
    const EVP_MD* algorithm = Algorithm(kind);
    if (!algorithm)
        return std::nullopt;
    EVP_MD_CTX* context = Library()->newContext();
    if (!context)
        return std::nullopt;
    if (Library()->init(context, algorithm, nullptr) != 1) {
        Library()->freeContext(context);
        return std::nullopt;
    }
    return LibraryDigest(kind, context);
}

LibraryDigest::~LibraryDigest()
{
    if (m_context)
        Library()->freeContext(ContextOf(m_context));
}

void LibraryDigest::update(const void* data, std::size_t size)
{
    // Updates cannot fail once the context is set up.
    if (size > 0)
        Library()->update(ContextOf(m_context), data, size);
}

void LibraryDigest::finish(std::uint8_t* digest)
{
    unsigned int length = 0;
    Library()->finish(ContextOf(m_context), digest, &length);
    // Starting again with the algorithm the context already had set up cannot fail.
    Library()->init(ContextOf(m_context), Algorithm(m_kind), nullptr);
}

} // namespace pelk::platform
