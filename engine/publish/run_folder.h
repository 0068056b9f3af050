#pragma once

// How every run on a set starts: the folder it works in, opened once, and the lock on the set's name there.
// Divisions, joins, checks and repairs refuse alike when either cannot be had.

#include <optional>
#include <string>
#include <string_view>

#include "engine/messages/display_sinks.h"
#include "platform/folder.h"
#include "platform/run_lock.h"
#include "engine/messages/status_messages.h"

namespace pelk {

// Why a run cannot start: its message, and the file and system error that message is about.
struct RunRefusal {
    MessageId id;
    FailureDetail detail;
};

// Opens the folder at `path` into `folder`: empty, or IDS_FOLDERERROR about the folder with the system's
// error.
std::optional<RunRefusal> OpenRunFolder(const std::string& path, platform::Folder& folder);

// Takes the lock of `key` in `folder` into `lock`: empty, or IDS_SETBUSY while another run holds it. A
// folder without locks (platform/run_lock.h) lets the run go on unguarded.
std::optional<RunRefusal> LockRun(const platform::Folder& folder, std::string_view key, platform::RunLock::Mode mode,
                                  platform::RunLock& lock);

// OpenRunFolder, then LockRun on the set named `key`.
std::optional<RunRefusal> OpenSetFolder(const std::string& path, std::string_view key, platform::RunLock::Mode mode,
                                        platform::Folder& folder, platform::RunLock& lock);

} // namespace pelk
