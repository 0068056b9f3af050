#pragma once

#include <cstdint>
#include <string>

#include "platform/file_system.h"

namespace pelk {

// True when writing the split set of `baseName` (pieces 1 to `pieceCount`, the info file and, with
// `makeBatch`, the batch file) into the current directory would replace the source itself: one of those
// names is the source or a hard link to it. Symbolic links do not count, since the set replaces a link
// instead of writing through it.
bool SplitSetWouldOverwrite(const platform::FileInfo& source, const std::string& sourcePath,
                            const std::string& baseName, std::int64_t pieceCount, bool makeBatch);

} // namespace pelk
