/*
 * Wraps the SHA-256 implementation as a Hasher and lists it as the one algorithm there is, which
 * makes it the default.
 */
#include "engine/digest/digest.h"
#include "engine/digest/sha256.h"

namespace pelk {
namespace {

class Sha256Hasher final : public Hasher {
public:
    void update(const void* data, std::size_t size) override { m_sha.update(data, size); }
    Digest finish() override { return m_sha.finish(); }

private:
    bool updateTogether(Hasher& other, const void* data, std::size_t size) override
    {
        // Two messages can share a pass if both are SHA-256; for another hasher, false sends
        // UpdateBoth to separate updates.
        auto* sha = dynamic_cast<Sha256Hasher*>(&other);
        if (!sha)
            return false;
        Sha256::UpdateBoth(m_sha, sha->m_sha, data, size);
        return true;
    }

    Sha256 m_sha;
};

} // namespace

const DigestAlgorithm& Sha256Algorithm()
{
    static const DigestAlgorithm algorithm{
        "SHA256", ".sha256", 32, &Sha256::Available,
        []() -> std::unique_ptr<Hasher> { return std::make_unique<Sha256Hasher>(); }};
    return algorithm;
}

std::span<const DigestAlgorithm* const> DigestAlgorithms()
{
    // DefaultDigest() returns the first entry, so the list must not be empty.
    static const std::array<const DigestAlgorithm*, 1> algorithms{&Sha256Algorithm()};
    return algorithms;
}

} // namespace pelk
