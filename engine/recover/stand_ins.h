#pragma once

// Pieces found by their content under other names. A piece copied aside (data.003.bak), saved twice by a
// browser (data (1).003) or renamed by hand is still the piece when its bytes are: the recovery files record
// each piece's length, the MD5 of its first 16 KiB and of all of it, as par2 uses them to find moved files.
//
// Only files that look like pieces of the set are weighed, so that a repair never reads the folder at large:
// regular files (no link is followed) whose name begins with the set's base name and is none of the set's
// own names, whose length is that of a piece the recovery files find missing or damaged; at most
// kMostStandInCandidates of them, in name order. Only one whose first 16 KiB match is read whole.

#include <cstddef>
#include <string>
#include <vector>

#include "engine/set/set_discovery.h"
#include "platform/file_system.h"
#include "platform/folder.h"
#include "recovery/rebuild.h"
#include "recovery/recovery_reader.h"

namespace pelk {

inline constexpr std::size_t kMostStandInCandidates = 64;

struct StandIn {
    std::string piece;  // the piece's own name
    std::string file;   // the name its bytes lie under
    platform::File opened; // that file, as it was found to match
    recovery::Md5Digest md5{}; // of the piece, as the recovery files record it
};

// Whether the first `length` bytes of the file open on `fd` have the MD5 `md5`.
bool HasDigest(int fd, std::uint64_t length, const recovery::Md5Digest& md5);

// Finds stand-ins for the pieces of `set` that `assessment` finds missing or damaged, and marks each such
// piece whole in `assessment`, its opened file the stand-in's (what rebuilding reads it from). Stops early,
// finding nothing more, on an interrupting signal.
std::vector<StandIn> FindStandIns(const platform::Folder& folder, const NamedSet& set,
                                  const recovery::RecoveryData& data, recovery::Assessment& assessment);

// The insert of IDS_STANDIN: the file, then the piece it stands in for.
std::string StandInInsert(const StandIn& standIn);

} // namespace pelk
