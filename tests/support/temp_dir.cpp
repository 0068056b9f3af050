/*
 * Gives each test a private working directory on POSIX systems, with helpers that write, read and
 * inspect files, and guards that lower one process limit for a scope. SetUp remembers the old
 * directory, makes a new one and moves into it, so relative names given to the helpers land there;
 * TearDown goes back before deleting. Each guard saves the old limit when built and restores it
 * when destroyed, so guards of one kind must end in reverse order.
 */
#include "support/temp_dir.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/messages/status_messages.h"

namespace pelk::test {

void TempDirTest::SetUp()
{
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    m_previousDir = cwd;
    std::string pattern = (std::filesystem::temp_directory_path() / "pelk-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so the pattern holds the real path
    // only after this call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_dir = pattern;
    ASSERT_EQ(::chdir(m_dir.c_str()), 0);
    SetCurrentLanguage(Language::English);
}

void TempDirTest::TearDown()
{
    ASSERT_EQ(::chdir(m_previousDir.c_str()), 0);
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
}

std::string ReadFile(const std::string& path)
{
    struct stat st{};
    // Checked before opening, so that a FIFO gives an empty string instead of blocking the test.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, std::string_view content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    ASSERT_TRUE(out.good()) << path;
}

bool Exists(const std::string& path)
{
    struct stat st{};
    return ::lstat(path.c_str(), &st) == 0;
}

bool IsRegularFile(const std::string& path)
{
    struct stat st{};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::int64_t FileSize(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

Times FileTimesOf(const std::string& path)
{
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0)
        return {-1, -1};
    return {st.st_atim.tv_sec, st.st_mtim.tv_sec};
}

void SetFileTimes(const std::string& path, Times times)
{
    const timespec both[2] = {{times.accessSeconds, 0}, {times.writeSeconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), both, 0), 0) << path;
}

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    ::getrlimit(RLIMIT_FSIZE, &m_previous);
    m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit drops; keeping the hard one lets the destructor raise it again without
    // privileges.
    const rlimit limit{bytes, m_previous.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    ::setrlimit(RLIMIT_FSIZE, &m_previous);
    std::signal(SIGXFSZ, m_previousHandler);
}

DescriptorLimit::DescriptorLimit(rlim_t count)
{
    ::getrlimit(RLIMIT_NOFILE, &m_previous);
    const rlimit limit{count, m_previous.rlim_max};
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

DescriptorLimit::~DescriptorLimit()
{
    ::setrlimit(RLIMIT_NOFILE, &m_previous);
}

} // namespace pelk::test
