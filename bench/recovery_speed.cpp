// The building blocks of the recovery files against the machine's memory bandwidth: memcpy on one and on
// every thread, GF(2^16) region multiplication by every routine this processor runs, MD5 and
// CRC-32. Usage: pelk-recovery-bench [--mib N] [--rounds N] (defaults 256, 5). Prints median GB/s (10^9 B/s).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/processors.h"
#include "recovery/galois16.h"
#include "recovery/md5.h"
#include "recovery/md5_lanes.h"

namespace {

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// GB/s of `work` over `bytes`, on `threads` threads each doing its share, median of `rounds`.
double Rate(std::size_t bytes, unsigned threads, int rounds, const std::function<void(std::size_t, std::size_t)>& work)
{
    std::vector<double> rates;
    for (int r = 0; r < rounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::jthread> running;
        const std::size_t share = bytes / threads / 64 * 64;
        for (unsigned t = 0; t < threads; ++t)
            running.emplace_back([&, t] { work(t * share, share); });
        running.clear();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        rates.push_back(static_cast<double>(share * threads) / seconds / 1e9);
    }
    return Median(rates);
}

} // namespace

int main(int argc, char** argv)
{
    std::size_t mib = 256;
    int rounds = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::string(argv[i]) == "--mib")
            mib = std::stoul(argv[i + 1]);
        else if (std::string(argv[i]) == "--rounds")
            rounds = std::stoi(argv[i + 1]);
    }
    const std::size_t bytes = mib << 20;
    std::vector<unsigned char> source(bytes, 1);
    std::vector<unsigned char> dest(bytes, 2);
    for (std::size_t i = 0; i < bytes; ++i)
        source[i] = static_cast<unsigned char>(i * 131 + 7);
    const unsigned all = pelk::platform::AvailableProcessors();
    const auto memcpyWork = [&](std::size_t at, std::size_t n) {
        std::memcpy(dest.data() + at, source.data() + at, n);
    };
    const auto regionWork = [&](const pelk::recovery::RegionMultiplier& m) {
        return [&](std::size_t at, std::size_t n) {
            for (std::size_t done = 0; done < n; done += 1 << 16) // stretches as the coder uses them
                m.multiplyAdd(source.data() + at + done, dest.data() + at + done, 0xBEEF,
                              std::min<std::size_t>(1 << 16, n - done));
        };
    };
    std::printf("| what | 1 thread GB/s | %u threads GB/s |\n|---|---|---|\n", all);
    const auto row = [&](const char* what, const std::function<void(std::size_t, std::size_t)>& work) {
        std::printf("| %s | %.2f | %.2f |\n", what, Rate(bytes, 1, rounds, work), Rate(bytes, all, rounds, work));
    };
    row("memcpy (reads and writes each byte once)", memcpyWork);
    for (const auto* routine : pelk::recovery::RegionMultipliers())
        row((std::string("region multiply-add, ") + routine->name()).c_str(), regionWork(*routine));
    // As the coder works: four 16 KiB stretches of sources added into 64 targets' stretches (1 MiB, in the
    // core's cache), one pass over each target for the four; the bytes counted are the sources' times targets.
    for (const auto* routine : pelk::recovery::RegionMultipliers()) {
        row((std::string("in cache, 4 sources x 64 targets, ") + routine->name()).c_str(),
            [&, routine](std::size_t, std::size_t n) {
                constexpr std::size_t kStretch = 16384;
                std::vector<unsigned char> targets(64 * kStretch, 3);
                const std::uint8_t* sources[4] = {source.data(), source.data() + kStretch, source.data() + 2 * kStretch,
                                                  source.data() + 3 * kStretch};
                const std::uint16_t factors[4] = {0xBEEF, 0x1234, 0x8001, 0x00FF};
                for (std::size_t done = 0; done < n; done += 4 * 64 * kStretch) {
                    for (std::size_t t = 0; t < 64; ++t)
                        routine->multiplyAddSum(sources, factors, targets.data() + t * kStretch, kStretch);
                }
            });
    }
    row("MD5 (OpenSSL)", [&](std::size_t at, std::size_t n) {
        volatile auto digest = pelk::recovery::Md5Of(source.data() + at, n)[0];
        (void)digest;
    });
    for (const auto& routine : pelk::recovery::Md5LaneRoutines()) {
        row((std::string("MD5, 16 streams side by side, ") + routine.name).c_str(), [&](std::size_t at, std::size_t n) {
            const std::size_t each = n / 16 / 64 * 64;
            std::vector<const std::uint8_t*> streams(16);
            for (std::size_t i = 0; i < 16; ++i)
                streams[i] = source.data() + at + i * each;
            pelk::recovery::Md5Lanes lanes(16, routine);
            for (std::size_t done = 0; done < each; done += 65536) { // in chunks, as the files are read
                const std::size_t now = std::min<std::size_t>(65536, each - done);
                lanes.add(streams, now);
                for (auto& stream : streams)
                    stream += now;
            }
            volatile auto digest = lanes.finish()[0][0];
            (void)digest;
        });
    }
    row("CRC-32 (zlib)", [&](std::size_t at, std::size_t n) {
        volatile auto crc = pelk::recovery::Crc32(0, source.data() + at, n);
        (void)crc;
    });
    return 0;
}
