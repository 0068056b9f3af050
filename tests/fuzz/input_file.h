#pragma once

// The file a fuzz target reads each input from: rewritten for every input, in a folder of its own under
// $TMPDIR (else /tmp) that is removed at exit.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace pelk::fuzz {

struct InputFile {
    std::string folder;
    std::string path;
    int descriptor = -1;
};

inline InputFile g_input;

inline void RemoveInputFile()
{
    unlink(g_input.path.c_str());
    rmdir(g_input.folder.c_str());
}

// Makes the folder and the file `name` in it; ends the process where it cannot.
inline void CreateInputFile(const std::string& name)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/pelk-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    g_input.folder = pattern;
    g_input.path = pattern + "/" + name;
    g_input.descriptor = open(g_input.path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (g_input.descriptor < 0) {
        std::perror("open");
        std::exit(1);
    }
    std::atexit(RemoveInputFile);
}

// The input becomes the file's whole content.
inline void Store(const std::uint8_t* data, std::size_t size)
{
    const bool stored = ftruncate(g_input.descriptor, 0) == 0 &&
                        pwrite(g_input.descriptor, data, size, 0) == static_cast<ssize_t>(size);
    if (!stored) {
        std::perror("storing the input");
        std::exit(1);
    }
}

} // namespace pelk::fuzz
