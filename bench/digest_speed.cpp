// Times SHA-256: first in memory (a buffer in the cache hashed over and over, as many bytes as the file), by
// libcrypto and by the SHA instructions on one message, two messages together and two one after the other;
// then over a file in the page cache: on one thread, by the sequential digest with 1 to 3 readers and several
// chunk sizes, through the digest pool with several worker counts (ranges of one piece size, as the checksum
// command submits them), the pool and the sequential digest together (how a checked division ran before),
// and the sequential digest giving the whole file and the pieces from one read, their two messages hashed
// apart (a thread each) or together (one thread), with one or two readers (how checked runs hash).
// Usage: pelk-digest-bench [--dir DIR] [--mib N] [--piece BYTES] [--rounds N]   (defaults: /dev/shm, 1024,
// 1440000, 5). Rounds are interleaved in shuffled order; the table gives median seconds and GB/s (10^9 bytes).

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "engine/digest/digest_jobs.h"
#include "engine/digest/sequential_digest.h"
#include "engine/digest/sha256.h"

namespace {

using pelk::DigestOutcome;
using pelk::DigestPool;
using pelk::SequentialDigest;

struct Options {
    std::string dir = "/dev/shm";
    std::uint64_t size = std::uint64_t{1024} << 20;
    std::uint64_t piece = 1440000;
    int rounds = 5;
};

[[noreturn]] void Fail(const char* what)
{
    std::perror(what);
    std::exit(1);
}

void Check(const DigestOutcome& outcome)
{
    if (outcome.status != DigestOutcome::Status::Done) {
        std::fprintf(stderr, "digest failed: status %d, errno %d\n", static_cast<int>(outcome.status),
                     outcome.errorCode);
        std::exit(1);
    }
}

// The ranges [k*P, k*P + P) of the file through a pool, collected as a run collects them.
void HashPieces(int fd, const Options& options, unsigned workers)
{
    DigestPool pool(workers);
    std::int64_t piece = 0;
    for (std::uint64_t offset = 0; offset < options.size; offset += options.piece, ++piece) {
        if (pool.full())
            Check(pool.next().outcome);
        if (!pool.submit({fd, offset, std::min(options.piece, options.size - offset), piece}))
            Fail("submit");
        while (std::optional<DigestPool::Result> ready = pool.tryNext())
            Check(ready->outcome);
    }
    while (pool.pending() > 0)
        Check(pool.next().outcome);
}

void HashWhole(int fd, const Options& options, SequentialDigest::ReadAhead readAhead = {})
{
    SequentialDigest whole(fd, {}, readAhead);
    whole.finish(options.size);
    Check(whole.result());
}

// The file's pages mapped, 4 MiB at a time with their page tables filled at once, hashed on this thread: no
// copy, but a truncation by another process meanwhile would kill the run with SIGBUS, so no run does this.
void HashMapped(int fd, const Options& options)
{
    constexpr std::uint64_t kWindow = std::uint64_t{4} << 20;
    pelk::Sha256 sha;
    for (std::uint64_t offset = 0; offset < options.size; offset += kWindow) {
        const auto length = static_cast<std::size_t>(std::min(kWindow, options.size - offset));
        void* pages = ::mmap(nullptr, length, PROT_READ, MAP_SHARED | MAP_POPULATE, fd, static_cast<off_t>(offset));
        if (pages == MAP_FAILED)
            Fail("mmap");
        sha.update(pages, length);
        ::munmap(pages, length);
    }
    sha.finish();
}

// The whole file and the ranges [k*P, k*P + P) from one read, collected as a checked division collects them.
void HashWholeAndPieces(int fd, const Options& options, SequentialDigest::ReadAhead readAhead = {})
{
    SequentialDigest digest(fd, {true, true}, readAhead);
    digest.finish(options.size);
    std::int64_t piece = 0;
    for (std::uint64_t offset = 0; offset < options.size; offset += options.piece, ++piece) {
        if (digest.full())
            Check(digest.next().outcome);
        if (!digest.submit({fd, offset, std::min(options.piece, options.size - offset), piece}))
            Fail("submit");
        while (std::optional<DigestPool::Result> ready = digest.tryNext())
            Check(ready->outcome);
    }
    while (digest.pending() > 0)
        Check(digest.next().outcome);
    Check(digest.result());
}

// As many bytes as the file from a buffer of one chunk that stays in the cache: the hashing alone.
void HashInMemory(const Options& options, pelk::Sha256::Implementation implementation, int messages, bool together)
{
    static const std::vector<std::uint8_t> buffer(pelk::kDigestChunkSize, 0x5a);
    pelk::Sha256 first(implementation);
    pelk::Sha256 second(implementation);
    for (std::uint64_t done = 0; done < options.size; done += buffer.size()) {
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), options.size - done));
        if (together) {
            pelk::Sha256::UpdateBoth(first, second, buffer.data(), count);
            continue;
        }
        first.update(buffer.data(), count);
        if (messages == 2)
            second.update(buffer.data(), count);
    }
    first.finish();
    second.finish();
}

int MakeFile(const Options& options)
{
    const std::string path = options.dir + "/pelk-digest-bench.XXXXXX";
    std::vector<char> name(path.begin(), path.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        Fail("mkstemp");
    ::unlink(name.data());
    std::vector<std::uint8_t> block(std::size_t{1} << 20);
    std::mt19937_64 random(1);
    for (std::uint64_t written = 0; written < options.size;) {
        for (std::size_t i = 0; i < block.size(); i += 8) {
            const std::uint64_t value = random();
            std::copy_n(reinterpret_cast<const std::uint8_t*>(&value), 8, block.data() + i);
        }
        const std::size_t count =
            static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), options.size - written));
        if (::write(fd, block.data(), count) != static_cast<ssize_t>(count))
            Fail("write");
        written += count;
    }
    return fd;
}

Options Parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        const char* value = argv[i + 1];
        if (flag == "--dir")
            options.dir = value;
        else if (flag == "--mib")
            options.size = std::strtoull(value, nullptr, 10) << 20;
        else if (flag == "--piece")
            options.piece = std::max<std::uint64_t>(1, std::strtoull(value, nullptr, 10));
        else if (flag == "--rounds")
            options.rounds = std::max(1, std::atoi(value));
        else {
            std::fprintf(stderr, "unknown option %s\n", flag.c_str());
            std::exit(2);
        }
    }
    return options;
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = Parse(argc, argv);
    const int fd = MakeFile(options);

    using Implementation = pelk::Sha256::Implementation;
    std::vector<std::pair<std::string, std::function<void()>>> cases = {
        {"in memory: libcrypto, one message", [&] { HashInMemory(options, Implementation::Library, 1, false); }},
        {"in memory: libcrypto, two messages one after the other",
         [&] { HashInMemory(options, Implementation::Library, 2, false); }},
    };
    if (pelk::HasShaInstructions()) {
        cases.emplace_back("in memory: SHA instructions, one message",
                           [&] { HashInMemory(options, Implementation::ShaInstructions, 1, false); });
        cases.emplace_back("in memory: SHA instructions, two messages one after the other",
                           [&] { HashInMemory(options, Implementation::ShaInstructions, 2, false); });
        cases.emplace_back("in memory: SHA instructions, two messages together",
                           [&] { HashInMemory(options, Implementation::ShaInstructions, 2, true); });
    }
    cases.insert(cases.end(), {
        {"one thread (DigestRange)", [&] { Check(pelk::DigestRange(fd, 0, options.size)); }},
        {"mapped pages, one thread", [&] { HashMapped(fd, options); }},
    });
    for (const unsigned readers : {1u, 2u, 3u})
        for (const std::size_t kib : {64u, 256u, 1024u})
            cases.emplace_back("sequential digest, " + std::to_string(readers) + " readers, " + std::to_string(kib) +
                                   " KiB chunks",
                               [&, readers, kib] { HashWhole(fd, options, {readers, kib << 10, (8u << 20) / (kib << 10) / 4}); });
    for (const unsigned workers : {1u, 2u, 3u, 4u, 6u, 8u})
        cases.emplace_back("pool, " + std::to_string(workers) + " workers",
                           [&, workers] { HashPieces(fd, options, workers); });
    const unsigned defaultWorkers = DigestPool::DefaultWorkerCount();
    cases.emplace_back("pool (" + std::to_string(defaultWorkers) + " workers) + sequential, together", [&] {
        SequentialDigest whole(fd);
        whole.finish(options.size);
        HashPieces(fd, options, defaultWorkers);
        Check(whole.result());
    });
    for (const auto hashing : {pelk::SequentialHashing::Apart, pelk::SequentialHashing::Together}) {
        for (const unsigned readers : {1u, 2u}) {
            cases.emplace_back(std::string("whole file and pieces from one read, hashed ") +
                                   (hashing == pelk::SequentialHashing::Apart ? "apart" : "together") + ", " +
                                   std::to_string(readers) + (readers == 1 ? " reader" : " readers"),
                               [&, hashing, readers] {
                                   pelk::SequentialReadAhead readAhead;
                                   readAhead.readers = readers;
                                   readAhead.hashing = hashing;
                                   HashWholeAndPieces(fd, options, readAhead);
                               });
        }
    }

    std::map<std::size_t, std::vector<double>> seconds;
    std::vector<std::size_t> order(cases.size());
    std::mt19937 shuffle(2);
    for (int round = 0; round < options.rounds; ++round) {
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::shuffle(order.begin(), order.end(), shuffle);
        for (const std::size_t i : order) {
            const auto start = std::chrono::steady_clock::now();
            cases[i].second();
            seconds[i].push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        std::fprintf(stderr, "round %d of %d\n", round + 1, options.rounds);
    }

    std::printf("%llu MiB in %s, %llu-byte pieces, %d rounds\n\n", static_cast<unsigned long long>(options.size >> 20),
                options.dir.c_str(), static_cast<unsigned long long>(options.piece), options.rounds);
    std::printf("| how | median s | GB/s | min–max s |\n|---|---:|---:|---:|\n");
    for (std::size_t i = 0; i < cases.size(); ++i) {
        std::vector<double>& times = seconds[i];
        std::sort(times.begin(), times.end());
        const double median = times[times.size() / 2];
        std::printf("| %s | %.3f | %.2f | %.3f–%.3f |\n", cases[i].first.c_str(), median,
                    static_cast<double>(options.size) / median / 1e9, times.front(), times.back());
    }
    ::close(fd);
    return 0;
}
