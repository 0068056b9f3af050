// Several threads making small files under names of their own, as a division's writers make the pieces past
// the descriptor budget: all in one folder, or each thread in a folder of its own. What the folder's lock
// costs writers that share it.
//
//   pelk-named-writers FOLDER THREADS FILES one|own
//
// FOLDER is made afresh. Each file: created under a name, 1,000 bytes written, times set, closed. Prints the
// wall time of all the threads' files in milliseconds.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s FOLDER THREADS FILES one|own\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root = argv[1];
    const int threads = std::atoi(argv[2]);
    const int files = std::atoi(argv[3]);
    const bool own = std::string(argv[4]) == "own";
    std::filesystem::remove_all(root);
    std::vector<int> folders;
    for (int t = 0; t < threads; ++t) {
        const std::filesystem::path folder = root / ("w" + std::to_string(own ? t : 0));
        std::filesystem::create_directories(folder);
        folders.push_back(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    const std::vector<char> bytes(1000, 'x');
    const timespec times[2] = {{1000000000, 0}, {1200000000, 0}};
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t) {
        writers.emplace_back([&, t] {
            for (int i = t; i < files; i += threads) {
                const std::string name = "p" + std::to_string(i);
                const int fd = ::openat(folders[static_cast<std::size_t>(t)], name.c_str(),
                                        O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
                if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
                    ::futimens(fd, times) != 0 || ::close(fd) != 0) {
                    std::perror("file");
                    std::exit(1);
                }
            }
        });
    }
    for (std::thread& writer : writers)
        writer.join();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    std::printf("%d threads, %d files, %s: %.1f ms\n", threads, files, own ? "a folder each" : "one folder",
                took.count());
    std::filesystem::remove_all(root);
}
