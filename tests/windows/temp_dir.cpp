// The temporary folders and file helpers of the tests, for the Windows build: std::filesystem, the platform
// layer and the system's calls instead of POSIX ones. Names are UTF-8, as everywhere in the program.

#include "support/temp_dir.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include <windows.h>

#include "engine/messages/status_messages.h"
#include "platform/file_system.h"

namespace pelk::test {
namespace {

// Going through char8_t tells the path that the bytes are UTF-8, whatever the narrow encoding is.
std::filesystem::path PathOf(std::string_view utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8Of(const std::filesystem::path& path)
{
    // The generic form uses forward slashes, matching the "/" that path() in the fixture puts
    // before a name.
    const std::u8string text = path.generic_u8string();
    return {text.begin(), text.end()};
}

std::filesystem::file_status EntryStatus(const std::string& path)
{
    std::error_code error;
    // Describes a symbolic link itself, not its target. The error is dropped because a missing
    // name already gives a status for which both callers answer false.
    return std::filesystem::symlink_status(PathOf(path), error);
}

} // namespace

void TempDirTest::SetUp()
{
    m_previousDir = Utf8Of(std::filesystem::current_path());
    std::mt19937_64 generator{std::random_device{}()};
    std::error_code error;
    for (int attempt = 0; attempt < 100 && m_dir.empty(); ++attempt) {
        const std::filesystem::path candidate =
            std::filesystem::temp_directory_path() / ("pelk-test-" + std::to_string(generator() % 1000000000));
        // create_directory returns false for a directory that is already there, so another run's
        // folder is not taken over: m_dir stays empty and the loop draws another number.
        if (std::filesystem::create_directory(candidate, error))
            m_dir = Utf8Of(candidate);
    }
    ASSERT_FALSE(m_dir.empty());
    std::filesystem::current_path(PathOf(m_dir));
    SetCurrentLanguage(Language::English);
}

void TempDirTest::TearDown()
{
    // Windows does not delete a process's current directory, so the test must leave it first.
    std::filesystem::current_path(PathOf(m_previousDir));
    std::error_code ignored;
    std::filesystem::remove_all(PathOf(m_dir), ignored);
}

std::string ReadFile(const std::string& path)
{
    if (!IsRegularFile(path))
        return {};
    std::ifstream in(PathOf(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, std::string_view content)
{
    std::ofstream out(PathOf(path), std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    ASSERT_TRUE(out.good()) << path;
}

bool Exists(const std::string& path)
{
    return std::filesystem::exists(EntryStatus(path));
}

bool IsRegularFile(const std::string& path)
{
    return std::filesystem::is_regular_file(EntryStatus(path));
}

std::int64_t FileSize(const std::string& path)
{
    const std::optional<platform::FileInfo> info = platform::LookUp(path);
    return info ? static_cast<std::int64_t>(info->size) : -1;
}

Times FileTimesOf(const std::string& path)
{
    const std::optional<platform::FileInfo> info = platform::LookUp(path);
    if (!info)
        return {-1, -1};
    return {info->times.lastAccess.tv_sec, info->times.lastWrite.tv_sec};
}

void SetFileTimes(const std::string& path, Times times)
{
    // The right to write attributes is enough to set times, and the backup flag lets the call open
    // a directory as well as a file.
    const HANDLE handle = CreateFileW(PathOf(path).c_str(), FILE_WRITE_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE) << path;
    const auto filetime = [](std::int64_t seconds) {
        // FILETIME counts steps of 100 ns from 1601, so 0 seconds becomes 116'444'736'000'000'000
        // and 1 second adds 10'000'000. A time before 1970 also comes out right, as the unsigned
        // sum wraps back.
        const std::uint64_t ticks = static_cast<std::uint64_t>(seconds) * 10'000'000 + 116'444'736'000'000'000;
        return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    };
    const FILETIME access = filetime(times.accessSeconds);
    const FILETIME write = filetime(times.writeSeconds);
    // The null argument leaves the creation time as it was.
    const bool set = SetFileTime(handle, nullptr, &access, &write) != 0;
    // Closed before the assertion, which returns from the function when it fails and would leak
    // the handle.
    CloseHandle(handle);
    ASSERT_TRUE(set) << path;
}

} // namespace pelk::test
