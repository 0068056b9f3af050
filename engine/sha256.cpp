#include "sha256.h"

#include <new>
#include <utility>

#include <openssl/evp.h>

namespace pelk {
namespace {

// Fetched once: an implicit fetch on every initialisation costs more than hashing a small piece.
const EVP_MD* Sha256Algorithm()
{
    static const EVP_MD* const algorithm = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    if (!algorithm)
        throw std::bad_alloc();
    return algorithm;
}

void StartMessage(EVP_MD_CTX* context)
{
    if (EVP_DigestInit_ex2(context, Sha256Algorithm(), nullptr) != 1)
        throw std::bad_alloc();
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

Sha256::Sha256() : m_context(EVP_MD_CTX_new())
{
    if (!m_context)
        throw std::bad_alloc();
    try {
        StartMessage(m_context);
    } catch (...) {
        EVP_MD_CTX_free(m_context);
        throw;
    }
}

Sha256::~Sha256()
{
    EVP_MD_CTX_free(m_context);
}

Sha256::Sha256(Sha256&& other) noexcept : m_context(std::exchange(other.m_context, nullptr)) {}

Sha256& Sha256::operator=(Sha256&& other) noexcept
{
    std::swap(m_context, other.m_context);
    return *this;
}

void Sha256::update(const void* data, std::size_t size)
{
    // SHA-256 updates cannot fail once the context is set up.
    EVP_DigestUpdate(m_context, data, size);
}

Sha256Digest Sha256::finish()
{
    Sha256Digest digest{};
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_context, digest.data(), &length);
    StartMessage(m_context);
    return digest;
}

Sha256Digest Sha256::Of(std::string_view bytes)
{
    Sha256 sha;
    sha.update(bytes);
    return sha.finish();
}

std::string ToHex(const Sha256Digest& digest)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * digest.size());
    for (const std::uint8_t byte : digest) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0x0f];
    }
    return hex;
}

std::optional<Sha256Digest> DigestFromHex(std::string_view hex)
{
    Sha256Digest digest{};
    if (hex.size() != 2 * digest.size())
        return std::nullopt;
    for (std::size_t i = 0; i < digest.size(); ++i) {
        const int high = HexValue(hex[2 * i]);
        const int low = HexValue(hex[2 * i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        digest[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return digest;
}

} // namespace pelk
