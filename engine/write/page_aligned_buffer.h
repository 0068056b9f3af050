#pragma once

// Bytes for the kernel to read into, starting on a page boundary. A std::vector of a few hundred KiB starts
// 16 bytes into its pages, and the kernel's copy into memory that starts off a cache line ran three times
// slower on an AMD EPYC (a pread loop out of tmpfs: 1.15 GB/s against 3.4 GB/s aligned).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>

namespace pelk {

class PageAlignedBuffer {
public:
    static constexpr std::size_t kAlignment = 4096;

    PageAlignedBuffer() = default;
    // Uninitialised bytes. Throws std::bad_alloc.
    explicit PageAlignedBuffer(std::size_t size)
        : m_bytes(static_cast<std::uint8_t*>(::operator new(size, std::align_val_t{kAlignment})))
        , m_size(size)
    {
    }

    std::uint8_t* data() const { return m_bytes.get(); }
    std::size_t size() const { return m_size; }
    std::span<std::uint8_t> bytes() const { return {m_bytes.get(), m_size}; }

private:
    struct Free {
        void operator()(std::uint8_t* bytes) const { ::operator delete(bytes, std::align_val_t{kAlignment}); }
    };
    std::unique_ptr<std::uint8_t, Free> m_bytes;
    std::size_t m_size = 0;
};

} // namespace pelk
