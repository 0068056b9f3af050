#include "digest_library.h"

#include <dlfcn.h>

#include <new>
#include <optional>

namespace pelk::platform {
namespace {

// openssl/evp.h declares the calls of this major version, which is the library's ABI.
static_assert(OPENSSL_VERSION_MAJOR == 3);
constexpr const char* kLibraryName = "libcrypto.so.3";

template <typename Function> bool Bind(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

std::optional<DigestLibrary> Load()
{
    // Never closed: the digests it makes may live until the process ends.
    void* const library = ::dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return std::nullopt;
    DigestLibrary calls{};
    if (Bind(library, "EVP_MD_CTX_new", calls.newContext) && Bind(library, "EVP_MD_CTX_free", calls.freeContext)
        && Bind(library, "EVP_MD_fetch", calls.fetch) && Bind(library, "EVP_DigestInit_ex2", calls.init)
        && Bind(library, "EVP_DigestUpdate", calls.update) && Bind(library, "EVP_DigestFinal_ex", calls.finish))
        return calls;
    return std::nullopt;
}

// The library, loaded once for the process; nullptr where it is not installed.
const DigestLibrary* LoadDigestLibrary()
{
    static const std::optional<DigestLibrary> library = Load();
    return library ? &*library : nullptr;
}

} // namespace

DigestAlgorithm FetchDigest(const char* name)
{
    const DigestLibrary* calls = LoadDigestLibrary();
    const EVP_MD* algorithm = calls ? calls->fetch(nullptr, name, nullptr) : nullptr;
    if (!algorithm)
        throw std::bad_alloc();
    return {*calls, algorithm};
}

} // namespace pelk::platform
