#pragma once

// Whether the recovery files beside a set were made for it, and where the set's own evidence overrules
// them. Anyone can leave recovery files beside a set (another user's for a set of the same name, a stale
// pair for a copy that differs): they may rebuild only pieces that the set itself does not show whole, and
// what checking them costs stays in proportion to the pieces' own bytes whatever they claim.

#include <string>
#include <vector>

#include "engine/set/set_discovery.h"
#include "platform/folder.h"
#include "recovery/rebuild.h"
#include "recovery/recovery_reader.h"

namespace pelk {

// Whether `name` is the info, batch or checksum file of `set`, which recovery files may protect too.
bool IsSetTextFile(const NamedSet& set, std::string_view name);

// Before the pieces are checked against them: every file the recovery files describe is a piece of `set`
// no longer than the longest piece there (or its info, batch or checksum file, of at most 8 MiB), and their slices are no longer than that piece (rounded up to
// 4 bytes), so that a slice's padding is never more than its piece's bytes. False: not this set's.
// The largest slice recovery files of `set` may have: its longest piece there, rounded up to 4 bytes (any
// size while no piece is there).
std::uint64_t MostSliceSize(const platform::Folder& folder, const NamedSet& set);

bool RecoveryFitsSet(const platform::Folder& folder, const NamedSet& set, const recovery::RecoveryData& data);

struct RecoveryVerdict {
    bool foreign = false;                  // the files call every piece there damaged: not this set's
    std::vector<std::string> contradicted; // pieces they call damaged that the checksum file shows whole
};

// After: a piece the recovery files call damaged but whose whole MD5 they record, or whose line in the
// checksum file, it matches is whole, and `assessment` says so. A set whose every piece there the files
// call damaged, or one whose whole piece differs from its description's first 16 KiB, is foreign.
// Stops early, finding nothing more, on an interrupting signal.
RecoveryVerdict WeighRecovery(const platform::Folder& folder, const NamedSet& set, const recovery::RecoveryData& data,
                              recovery::Assessment& assessment);

} // namespace pelk
