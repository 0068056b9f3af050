#include "engine/publish/run_folder.h"

namespace pelk {

std::optional<RunRefusal> OpenRunFolder(const std::string& path, platform::Folder& folder)
{
    folder = platform::Folder::Open(path);
    if (!folder.isOpen())
        return RunRefusal{MessageId::IDS_FOLDERERROR, {path, folder.errorCode()}};
    return std::nullopt;
}

std::optional<RunRefusal> LockRun(const platform::Folder& folder, std::string_view key, platform::RunLock::Mode mode,
                                  platform::RunLock& lock)
{
    lock = platform::RunLock::Acquire(folder, key, mode);
    if (lock.state() == platform::RunLock::State::Busy)
        return RunRefusal{MessageId::IDS_SETBUSY, {}};
    return std::nullopt;
}

std::optional<RunRefusal> OpenSetFolder(const std::string& path, std::string_view key, platform::RunLock::Mode mode,
                                        platform::Folder& folder, platform::RunLock& lock)
{
    if (std::optional<RunRefusal> refused = OpenRunFolder(path, folder))
        return refused;
    return LockRun(folder, key, mode, lock);
}

} // namespace pelk
