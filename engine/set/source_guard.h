#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/folder.h"

namespace pelk {

// True when writing the split set of `baseName` (pieces 1 to `pieceCount`, the info file and, with
// `makeBatch`, the batch file) into `folder` would replace the source itself: an entry under one of those
// names is the source (its device and inode), whether a hard link, a bind mount or the source's own name.
// Names are compared as a file system that ignores the case of A to Z would. Symbolic links do not count:
// the set replaces a link instead of writing through it. `takenPieces`, when given, receives in ascending
// order the numbers of the pieces whose names an entry holds.
bool SplitSetWouldOverwrite(const platform::Folder& folder, const platform::FileInfo& source,
                            const std::string& baseName, std::int64_t pieceCount, bool makeBatch,
                            std::vector<std::int64_t>* takenPieces = nullptr);

// True when the entry `name` in `folder` is the source.
bool IsSourceEntry(const platform::Folder& folder, const platform::FileInfo& source, const std::string& name);

} // namespace pelk
