/*
 * Hashes and checksums data through zlib and the Md5 class, feeding long runs of zeros from a
 * constant 4096-byte buffer so that no run is ever held in memory whole.
 */
#include "md5.h"

#include <zlib.h>

namespace pelk::recovery {

void Md5::addZeros(std::uint64_t count)
{
    static constexpr std::array<std::uint8_t, 4096> kZeros{};
    while (count > 0) {
        // A count of 10000 goes in as 4096, 4096 and 1808 bytes.
        const std::size_t now = count < kZeros.size() ? static_cast<std::size_t>(count) : kZeros.size();
        add(kZeros.data(), now);
        count -= now;
    }
}

Md5Digest Md5Of(const void* bytes, std::size_t count)
{
    Md5 md5;
    md5.add(bytes, count);
    return md5.finish();
}

std::uint32_t Crc32(std::uint32_t crc, const void* bytes, std::size_t count)
{
    // crc32_z takes a size_t length where crc32 takes an unsigned int, so a large count is not cut
    // short.
    return static_cast<std::uint32_t>(crc32_z(crc, static_cast<const Bytef*>(bytes), count));
}

std::uint32_t Crc32Zeros(std::uint32_t crc, std::uint64_t count)
{
    static constexpr std::array<std::uint8_t, 4096> kZeros{};
    while (count > 0) {
        const std::size_t now = count < kZeros.size() ? static_cast<std::size_t>(count) : kZeros.size();
        crc = Crc32(crc, kZeros.data(), now);
        count -= now;
    }
    return crc;
}

} // namespace pelk::recovery
