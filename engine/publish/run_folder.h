#pragma once

// How every run on a set starts: the folder it works in, opened once, and the lock on the set's name there.
// Divisions, joins, checks and repairs refuse alike when either cannot be had.

#include <optional>
#include <string>
#include <string_view>

#include "engine/messages/display_sinks.h"
#include "engine/set/piece_lookup.h"
#include "engine/set/set_discovery.h"
#include "platform/folder.h"
#include "platform/run_lock.h"
#include "engine/messages/status_messages.h"

namespace pelk {

// Why a run cannot start: its message, the file and system error that message is about, and its insert.
struct RunRefusal {
    MessageId id;
    FailureDetail detail;
    std::string insert;
};

// The insert of IDS_FILEINTHEWAY: the file that is not this run's, and its owner's name when known.
std::string ObstacleInsert(const std::string& path, const std::string& owner);

// Opens the folder at `path` into `folder`: empty, or IDS_FOLDERERROR about the folder with the system's
// error.
std::optional<RunRefusal> OpenRunFolder(const std::string& path, platform::Folder& folder);

// Takes the lock of `key` in `folder` into `lock`: empty, IDS_SETBUSY while another run holds it, or
// IDS_FILEINTHEWAY about what lies under the lock file's name when it is no lock file of this user's. A
// folder without locks (platform/run_lock.h) lets the run go on unguarded. What killed runs left in the
// folder is settled first (left_behind.h).
std::optional<RunRefusal> LockRun(const platform::Folder& folder, std::string_view key, platform::RunLock::Mode mode,
                                  platform::RunLock& lock);

// Shows the refusal on `status` with its insert, and puts its detail into `detail` if given: a run that
// cannot start ends with `return ShowRefusal(...)`.
MessageId ShowRefusal(StatusSink& status, const RunRefusal& refusal, FailureDetail* detail = nullptr);

// OpenRunFolder, then LockRun on the set named `key`.
std::optional<RunRefusal> OpenSetFolder(const std::string& path, std::string_view key, platform::RunLock::Mode mode,
                                        platform::Folder& folder, platform::RunLock& lock);

// A set with every piece there in its shape, its folder open and the set locked: where a run that adds files
// beside the pieces (their checksum or recovery files) begins.
struct WholeSetRun {
    platform::Folder folder;
    platform::RunLock lock;
    PieceSet pieces;
};

// Opens `set` for such a run into `run`, refusing in this order: a set that counts no pieces (IDS_NOPIECES),
// the digest the run needs when it cannot be had (`missingDigest`, the message that says so), the folder or
// the lock (OpenSetFolder), and the first piece that is missing or breaks the set's shape, named.
std::optional<RunRefusal> OpenWholeSet(const NamedSet& set, std::optional<MessageId> missingDigest, WholeSetRun& run);

} // namespace pelk
