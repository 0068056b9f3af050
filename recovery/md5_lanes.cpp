/*
 * Computes the MD5 of many equally long streams in step, handing them in groups to the block
 * routine chosen for their number. Whole blocks are compressed straight from the caller's memory;
 * only bytes short of a block are copied, into one 64-byte slot per stream. As all streams are
 * given the same count, one pending length and one total serve them all. add() may be called
 * repeatedly, then finish() once, which pads and compresses the last blocks in place on the
 * states.
 */
#include "md5_lanes.h"

#include <algorithm>
#include <cstring>

#include "md5_lanes_kernels.h"
#include "md5_rounds.h"

namespace pelk::recovery {
namespace {

struct Scalar {
    using Vector = std::uint32_t;
    static Vector Add(Vector a, Vector b) { return a + b; }
    static Vector Constant(std::uint32_t k) { return k; }
    // R must be 1 to 31, as a shift by 32 is undefined; kShifts stays within 4 to 23.
    template <int R> static Vector RotateLeft(Vector v) { return (v << R) | (v >> (32 - R)); }
    static Vector F(Vector b, Vector c, Vector d) { return d ^ (b & (c ^ d)); }
    static Vector G(Vector b, Vector c, Vector d) { return c ^ (d & (b ^ c)); }
    static Vector H(Vector b, Vector c, Vector d) { return b ^ c ^ d; }
    static Vector I(Vector b, Vector c, Vector d) { return c ^ (b | ~d); }
};

void CompressOneByOne(Md5Words* states, const std::uint8_t* const* data, std::size_t count, std::size_t blocks)
{
    for (std::size_t lane = 0; lane < count; ++lane) {
        Md5Words& state = states[lane];
        for (std::size_t block = 0; block < blocks; ++block) {
            std::uint32_t words[16];
            for (int j = 0; j < 16; ++j) { // little-endian, whatever this machine is
                const std::uint8_t* at = data[lane] + 64 * block + 4 * j;
                words[j] = std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 |
                           std::uint32_t{at[3]} << 24;
            }
            md5::Compress<Scalar>(state.a, state.b, state.c, state.d, words);
        }
    }
}

// The order matters: Md5LaneRoutineFor() takes the first that fits, Md5WidestLanes() reads the
// front, and the last entry runs on every processor, so the list is never empty.
std::vector<Md5LaneRoutine> Available()
{
    std::vector<Md5LaneRoutine> found;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f"))
        found.push_back({"avx512", 16, md5::CompressSixteen});
    if (__builtin_cpu_supports("avx2"))
        found.push_back({"avx2", 8, md5::CompressEight});
#endif
    found.push_back({"one by one", 1, CompressOneByOne});
    return found;
}

constexpr std::size_t kBlock = 64;

} // namespace

std::span<const Md5LaneRoutine> Md5LaneRoutines()
{
    // Built once and kept for the whole run, so the references that Md5Lanes objects hold into it
    // stay valid.
    static const std::vector<Md5LaneRoutine> routines = Available();
    return routines;
}

const Md5LaneRoutine& Md5LaneRoutineFor(std::size_t streams)
{
    for (const Md5LaneRoutine& routine : Md5LaneRoutines()) {
        // With 16, 8 and 1 lanes on offer, 8 streams take sixteen lanes (16 <= 16), 7 take eight
        // (8 <= 14) and 3 go one by one (8 > 6).
        if (routine.lanes <= 2 * streams)
            return routine;
    }
    // Reached only for 0 streams, since one lane fits any other number.
    return Md5LaneRoutines().back();
}

std::size_t Md5WidestLanes()
{
    return Md5LaneRoutines().front().lanes;
}

Md5Lanes::Md5Lanes(std::size_t streams, const Md5LaneRoutine& routine)
    : m_routine(routine)
    , m_states(streams)
    , m_pending(streams * kBlock)
    , m_pointers(streams)
{
}

void Md5Lanes::compress(std::span<const std::uint8_t* const> data, std::size_t blocks)
{
    // Twenty streams on sixteen lanes make a group of 16 and one of 4. data needs a pointer for
    // every stream.
    for (std::size_t first = 0; first < m_states.size(); first += m_routine.lanes) {
        const std::size_t count = std::min(m_routine.lanes, m_states.size() - first);
        m_routine.compress(m_states.data() + first, data.data() + first, count, blocks);
    }
}

void Md5Lanes::add(std::span<const std::uint8_t* const> data, std::size_t count)
{
    const std::size_t streams = m_states.size();
    std::size_t at = 0;
    // Earlier leftovers must be completed first to keep the bytes in order. With 10 pending and
    // 200 added, 54 fill the slot, 128 go as two whole blocks and 18 become the new leftovers.
    if (m_pendingBytes > 0) {
        at = std::min(kBlock - m_pendingBytes, count);
        for (std::size_t i = 0; i < streams; ++i)
            std::memcpy(m_pending.data() + i * kBlock + m_pendingBytes, data[i], at);
        m_pendingBytes += at;
        if (m_pendingBytes == kBlock) {
            for (std::size_t i = 0; i < streams; ++i)
                m_pointers[i] = m_pending.data() + i * kBlock;
            compress(m_pointers, 1);
            m_pendingBytes = 0;
        }
    }
    if (const std::size_t blocks = (count - at) / kBlock; blocks > 0) {
        for (std::size_t i = 0; i < streams; ++i)
            m_pointers[i] = data[i] + at;
        compress(m_pointers, blocks);
        at += blocks * kBlock;
    }
    // Bytes left here mean the slots were empty or have just been compressed, so copying starts at
    // the slot's beginning. An add too short to fill the slot has at == count and skips this,
    // keeping m_pendingBytes.
    if (at < count) {
        for (std::size_t i = 0; i < streams; ++i)
            std::memcpy(m_pending.data() + i * kBlock, data[i] + at, count - at);
        m_pendingBytes = count - at;
    }
    m_total += count;
}

std::vector<Md5Digest> Md5Lanes::finish()
{
    // The same padding for every stream: 0x80, zeros to 8 bytes short of a block, the length in bits.
    const std::size_t streams = m_states.size();
    // The 9 is the 0x80 byte and the 8-byte length: 55 pending bytes still fit one block, 56 need
    // two.
    const std::size_t blocks = m_pendingBytes + 9 > kBlock ? 2 : 1;
    std::vector<std::uint8_t> last(streams * 2 * kBlock, 0);
    // The length of one stream, not of all together; it wraps modulo 2^64, as MD5 defines it.
    const std::uint64_t bits = m_total * 8;
    for (std::size_t i = 0; i < streams; ++i) {
        std::uint8_t* tail = last.data() + i * 2 * kBlock;
        std::memcpy(tail, m_pending.data() + i * kBlock, m_pendingBytes);
        tail[m_pendingBytes] = 0x80;
        for (int b = 0; b < 8; ++b)
            tail[blocks * kBlock - 8 + b] = static_cast<std::uint8_t>(bits >> (8 * b));
        m_pointers[i] = tail;
    }
    compress(m_pointers, blocks);
    std::vector<Md5Digest> digests(streams);
    for (std::size_t i = 0; i < streams; ++i) {
        const std::uint32_t words[4] = {m_states[i].a, m_states[i].b, m_states[i].c, m_states[i].d};
        for (int w = 0; w < 4; ++w) {
            for (int b = 0; b < 4; ++b)
                digests[i][4 * w + b] = static_cast<std::uint8_t>(words[w] >> (8 * b));
        }
    }
    return digests;
}

} // namespace pelk::recovery
