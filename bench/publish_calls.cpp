// The system calls a division of many small files makes for each piece, one way of making and publishing a
// piece at a time, timed alone: what each guarantee of the publication costs, apart from the rest of a run.
//
//   pelk-publish-calls WAY FOLDER [FILES [BYTES [THREADS [WRITERS]]]]
//
// WAY is one of
//   split       create under the final name, write, close (what `split` does; nothing is whole-or-absent)
//   split-times the same and the source's times set (futimens)
//   held        an unnamed file (O_TMPFILE) written and its times set; the step links it, then closes it
//   named       a file made under a name in a staging folder, written, times set, closed; the step links it
//               under its final name and removes the staged name
//   moved       as named, but the step moves it out of the staging folder (renameat2, RENAME_NOREPLACE)
//   within      as moved, but staged under a hidden name in the set's own folder and moved within it
//   at-once     an unnamed file written, times set, linked under its final name at once and closed (each
//               piece visible as soon as it is whole, before the set is: no step)
// FOLDER is made afresh (final names in FOLDER/set, staged ones in FOLDER/set/.staging). THREADS link or
// move at the step (1); WRITERS make the files (1), every file in turn. Prints microseconds per file: the
// writing, the step, and both.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

[[noreturn]] void Fail(const char* what)
{
    std::perror(what);
    std::exit(1);
}

void Check(bool ok, const char* what)
{
    if (!ok)
        Fail(what);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: %s split|split-times|held|named|moved|within|at-once FOLDER "
                     "[FILES [BYTES [THREADS [WRITERS]]]]\n",
                     argv[0]);
        return 2;
    }
    const std::string way = argv[1];
    const std::filesystem::path root = argv[2];
    const int files = argc > 3 ? std::atoi(argv[3]) : 10000;
    const std::size_t bytes = argc > 4 ? static_cast<std::size_t>(std::atoi(argv[4])) : 1000;
    const int threads = argc > 5 ? std::atoi(argv[5]) : 1;
    const int writers = argc > 6 ? std::atoi(argv[6]) : 1;
    std::filesystem::remove_all(root / "set");
    std::filesystem::create_directories(root / "set" / ".staging");
    const int set = ::open((root / "set").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int staging = ::open((root / "set" / ".staging").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Check(set >= 0 && staging >= 0, "open folders");
    const std::vector<char> piece(bytes, 'x');
    const timespec times[2] = {{1000000000, 0}, {1200000000, 0}};
    const auto finalName = [](int i) { return "set." + std::to_string(10000000 + i).substr(1); }; // up to 9,999,999
    const auto stagedName = [](int i) { return "p" + std::to_string(i); };
    const auto hiddenName = [](int i) { return ".pelk-p" + std::to_string(i); };
    const auto fill = [&](int fd, bool stamp) {
        Check(::write(fd, piece.data(), bytes) == static_cast<ssize_t>(bytes), "write");
        if (stamp)
            Check(::futimens(fd, times) == 0, "futimens");
    };

    std::vector<int> held(static_cast<std::size_t>(files), -1);
    if (way != "split" && way != "split-times" && way != "held" && way != "named" && way != "moved" &&
        way != "within" && way != "at-once") {
        std::fprintf(stderr, "unknown way %s\n", way.c_str());
        return 2;
    }
    // The descriptor table grown first: growing it while threads share it waits at each doubling.
    if (const int highest = ::fcntl(set, F_DUPFD_CLOEXEC, files + 64); highest >= 0)
        ::close(highest);
    const auto make = [&](int i) {
        if (way == "split" || way == "split-times") {
            const int fd = ::openat(set, finalName(i).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            Check(fd >= 0, "openat");
            fill(fd, way == "split-times");
            Check(::close(fd) == 0, "close");
        } else if (way == "held") {
            held[static_cast<std::size_t>(i)] = ::openat(staging, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
            Check(held[static_cast<std::size_t>(i)] >= 0, "openat O_TMPFILE");
            fill(held[static_cast<std::size_t>(i)], true);
        } else if (way == "at-once") {
            const int fd = ::openat(set, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
            Check(fd >= 0, "openat O_TMPFILE");
            fill(fd, true);
            Check(::linkat(fd, "", set, finalName(i).c_str(), AT_EMPTY_PATH) == 0, "linkat");
            Check(::close(fd) == 0, "close");
        } else if (way == "within") {
            const int fd = ::openat(set, hiddenName(i).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            Check(fd >= 0, "openat");
            fill(fd, true);
            Check(::close(fd) == 0, "close");
        } else {
            const int fd = ::openat(staging, stagedName(i).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            Check(fd >= 0, "openat");
            fill(fd, true);
            Check(::close(fd) == 0, "close");
        }
    };
    const double start = Now();
    {
        std::vector<std::jthread> others;
        const auto writer = [&](int first) {
            for (int i = first; i < files; i += writers)
                make(i);
        };
        for (int w = 1; w < writers; ++w)
            others.emplace_back(writer, w);
        writer(0);
    }
    const double written = Now();
    std::atomic<int> next{0};
    const auto step = [&] {
        for (int i; (i = next.fetch_add(1)) < files;) {
            const std::string name = finalName(i);
            if (way == "held") {
                Check(::linkat(held[static_cast<std::size_t>(i)], "", set, name.c_str(), AT_EMPTY_PATH) == 0, "linkat");
                Check(::close(held[static_cast<std::size_t>(i)]) == 0, "close");
            } else if (way == "named") {
                Check(::linkat(staging, stagedName(i).c_str(), set, name.c_str(), 0) == 0, "linkat");
                Check(::unlinkat(staging, stagedName(i).c_str(), 0) == 0, "unlinkat");
            } else if (way == "moved") {
                Check(::renameat2(staging, stagedName(i).c_str(), set, name.c_str(), RENAME_NOREPLACE) == 0, "renameat2");
            } else if (way == "within") {
                Check(::renameat2(set, hiddenName(i).c_str(), set, name.c_str(), RENAME_NOREPLACE) == 0,
                      "renameat2");
            }
        }
    };
    if (way == "held" || way == "named" || way == "moved" || way == "within") {
        std::vector<std::jthread> helpers;
        for (int t = 1; t < threads; ++t)
            helpers.emplace_back(step);
        step();
    }
    const double end = Now();
    std::printf("%s, %d files of %zu bytes, %d writer(s), %d thread(s) at the step: writing %.1f µs, step %.1f µs, "
                "in all %.1f µs a file\n",
                way.c_str(), files, bytes, writers, threads, (written - start) / files * 1e6, (end - written) / files * 1e6,
                (end - start) / files * 1e6);
    return 0;
}
