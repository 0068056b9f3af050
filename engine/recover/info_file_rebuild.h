#pragma once

// A join's view of a set whose info file is lost or damaged: where the recovery files beside the pieces
// protect the info file too (as `par2 create` over NAME.* does), the join reads the one they rebuild, and
// leaves the folder as it was; writing it back under its name is repair's.

#include <optional>
#include <string>

#include "engine/set/set_discovery.h"
#include "engine/set/split_set_files.h"
#include "platform/folder.h"

namespace pelk {

// The info file of the set `pieceBase` in `pieces` as the recovery files there rebuild it, where they
// describe it and the file under its name is missing or not the one they describe. It is rebuilt into an
// unnamed file of `scratch` that is gone when this returns. Empty when the info file there is whole, the
// recovery files do not protect it or are not this set's, or they cannot rebuild it.
std::optional<InfoFileContent> RebuiltInfoFile(const platform::Folder& pieces, const platform::Folder& scratch,
                                               const std::string& pieceBase, const RecoveryLocation& recovery);

} // namespace pelk
