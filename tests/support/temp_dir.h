#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <gtest/gtest.h>

namespace pelk::test {

// A fresh directory per test that is also the current directory while the test runs (the engines resolve
// every split-set name against the current directory). Removed with everything in it afterwards.
class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    const std::string& dir() const { return m_dir; }
    std::string path(std::string_view name) const { return m_dir + "/" + std::string(name); }

private:
    std::string m_dir;
    std::string m_previousDir;
};

// Bytes of a file; empty when it cannot be read.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, std::string_view content);
bool Exists(const std::string& path);
bool IsRegularFile(const std::string& path); // not following a symbolic link
std::int64_t FileSize(const std::string& path);
// Content that differs from offset to offset, so that a piece in the wrong place shows.
std::string PatternBytes(std::size_t size, unsigned seed = 1);

struct Times {
    std::int64_t accessSeconds;
    std::int64_t writeSeconds;
    bool operator==(const Times&) const = default;
};
Times FileTimesOf(const std::string& path);
void SetFileTimes(const std::string& path, Times times);

#ifndef _WIN32
// Caps the size of files this process may write, as a full disk would, for the scope's life. The signal a
// too-large write raises is ignored, so the write fails with EFBIG instead of ending the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = nullptr;
};

// Caps the descriptors this process may hold open, for the scope's life.
class DescriptorLimit {
public:
    explicit DescriptorLimit(rlim_t count);
    ~DescriptorLimit();
    DescriptorLimit(const DescriptorLimit&) = delete;
    DescriptorLimit& operator=(const DescriptorLimit&) = delete;

private:
    rlimit m_previous{};
};
#else
// Windows has no per-process limit on the size of files: the cases that need one are left out there.
class FileSizeLimit {
public:
    explicit FileSizeLimit(std::uint64_t) {}
};
// Nor on descriptors: the room a run keeps is the program's own choice there.
class DescriptorLimit {
public:
    explicit DescriptorLimit(std::uint64_t) {}
};
#endif

} // namespace pelk::test
