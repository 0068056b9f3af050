#pragma once

// What protecting, repairing, checking and joining a set share: the recovery files beside it read and its
// files weighed against them, the damage they find, and the refusals that follow.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/messages/status_messages.h"
#include "engine/publish/run_folder.h"
#include "engine/recover/stand_ins.h"
#include "engine/set/set_discovery.h"
#include "platform/file_system.h"
#include "platform/folder.h"
#include "platform/pending_file.h"
#include "recovery/rebuild.h"
#include "recovery/recovery_reader.h"

namespace pelk {

// The coder reads every piece at once.
void AllowOpenFiles(std::uint64_t count);

// Flushes (when durable), names and closes a recovery or rebuilt file, replacing an older one of its name: 0,
// or the errno of the call that failed.
int PublishReplacing(platform::PendingFile& file, const std::string& name, bool durable);

struct RecoveryState {
    recovery::RecoveryData data;
    recovery::Assessment assessment;       // not usable when the files are foreign
    bool foreign = false;                  // not made for this set: never used
    std::vector<std::string> contradicted; // pieces the checksum file shows whole against the recovery files
    std::vector<StandIn> standIns;         // damaged pieces whose bytes lie under other names (stand_ins.h)
};

// The recovery files of `set`: beside its pieces in `folder` under its base name, or where `set.recovery`
// says; of slices no larger than `mostSliceSize`.
recovery::RecoveryData ReadSetRecoveryFiles(const platform::Folder& folder, const NamedSet& set,
                                            std::uint64_t mostSliceSize);

// The name a message gives the recovery files of `set`: its index, or the first file the user named.
std::string RecoveryFilesName(const NamedSet& set);

// The recovery files beside `set`, and the set's pieces weighed against them (recovery_fit.h), a damaged
// piece's stand-in under another name counted whole.
RecoveryState ReadAndAssess(const platform::Folder& folder, const NamedSet& set);

// The refusal of a run that finds no recovery files it may use: empty when it may use them.
std::optional<MessageId> UnusableRecovery(const RecoveryState& state);

// The first piece of the set that the recovery files do not describe and that is not whole as it lies.
std::optional<std::string> UndescribedDamage(const platform::Folder& folder, const NamedSet& set,
                                             const recovery::Assessment& assessment);

// The pieces the recovery files find missing, damaged or of the wrong size, in order.
std::vector<std::string> DamagedPieces(const NamedSet& set, const recovery::Assessment& assessment);

// The damaged pieces, then the info, batch and checksum files where the recovery files protect them too (as
// `par2 create` over NAME.* does) and they are missing or damaged.
std::vector<std::string> DamagedFiles(const NamedSet& set, const recovery::Assessment& assessment);

// The pieces the recovery files describe, 1 up to the first they do not, where they protect the info file
// too: the count of a set whose info file no longer gives it.
std::int32_t DescribedPieceCount(const platform::Folder& folder, const NamedSet& set);
std::int32_t DescribedPieceCount(const recovery::RecoveryData& data, const NamedSet& set);

// What a rebuilt piece takes after: the first piece not among `damaged`, as it lies (empty when none is).
std::optional<platform::FileInfo> WholeSibling(const platform::Folder& folder, const NamedSet& set,
                                               const std::vector<std::string>& damaged);

// The permission bits of a rebuilt piece: its whole sibling's, else the info file's, which are the source's
// (without execute bits, which the pieces then lack too), else a new file's.
mode_t RebuiltPermissions(const platform::Folder& folder, const NamedSet& set,
                          const std::optional<platform::FileInfo>& sibling);

// A refusal naming `file`, the one the system's `error` is about; and one whose message takes `insert`.
RunRefusal RefusalAbout(MessageId id, const std::string& file, int error = 0);
RunRefusal RefusalWith(MessageId id, std::string insert = {});

// Why a rebuild did not end with its files (`writeFailure` for a file it could not write); empty when done.
std::optional<RunRefusal> RebuildRefusal(const recovery::RebuildOutcome& outcome, MessageId writeFailure);

} // namespace pelk
