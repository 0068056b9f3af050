#pragma once

// MD5 of several streams of one length at once, each stream in a lane of the widest vectors the processor
// has (sixteen with AVX-512, eight with AVX2, one by one without): the recovery files hash every slice, and
// one MD5 stream is a chain of dependent steps that leaves most of a core idle.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "md5.h"
#include "md5_words.h"

namespace pelk::recovery {

// A way of compressing 64-byte blocks of up to `lanes` streams side by side: states[i] takes `blocks` blocks
// from data[i], for i < count (count at most lanes).
struct Md5LaneRoutine {
    const char* name;
    std::size_t lanes;
    void (*compress)(Md5Words* states, const std::uint8_t* const* data, std::size_t count, std::size_t blocks);
};

// Every routine this processor can run, the widest first and the one-stream routine last.
std::span<const Md5LaneRoutine> Md5LaneRoutines();
// The widest routine that `streams` streams fill at least half of: an empty lane costs a full one's time.
const Md5LaneRoutine& Md5LaneRoutineFor(std::size_t streams);
// The most streams the widest routine takes at once.
std::size_t Md5WidestLanes();

class Md5Lanes {
public:
    // `streams` streams, every one of which is given the same number of bytes.
    explicit Md5Lanes(std::size_t streams) : Md5Lanes(streams, Md5LaneRoutineFor(streams)) {}
    Md5Lanes(std::size_t streams, const Md5LaneRoutine& routine);

    // Adds `count` bytes to every stream, stream i's from data[i].
    void add(std::span<const std::uint8_t* const> data, std::size_t count);
    // The digests of the streams; the object is then spent.
    std::vector<Md5Digest> finish();

private:
    void compress(std::span<const std::uint8_t* const> data, std::size_t blocks);

    const Md5LaneRoutine& m_routine;
    std::vector<Md5Words> m_states;
    std::vector<std::uint8_t> m_pending; // each stream's bytes short of a block, 64 apart
    std::size_t m_pendingBytes = 0;
    std::uint64_t m_total = 0;
    std::vector<const std::uint8_t*> m_pointers;
};

} // namespace pelk::recovery
