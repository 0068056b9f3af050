#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
#include <thread>
#include <vector>

namespace pelk::recovery {

// Calls `job(i)` for every i in [0, count) on up to `workers` threads; returns when all have returned.
inline void ParallelFor(std::size_t count, unsigned workers, const std::function<void(std::size_t)>& job)
{
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i = next++; i < count; i = next++)
            job(i);
    };
    std::vector<std::jthread> threads;
    const auto extra = std::min<std::size_t>(count, std::max(1u, workers)) - (count > 0 ? 1 : 0);
    for (std::size_t t = 0; t < extra; ++t)
        threads.emplace_back(work);
    work();
}

} // namespace pelk::recovery
