#pragma once

#include <cstdint>
#include <string>

#include "display_sinks.h"

namespace pelk {

inline constexpr std::uint32_t kBlockSize = 60000;

// Divides the file at `sourcePath` into pieces of `pieceSize` bytes named after `baseName` in the current
// directory, each stamped with the source's times, then writes the info file and, with `makeBatch`, the
// join batch file. The outcome is the last text shown on `sinks.status`: "finished", or the message of the
// first check that failed. It refuses a piece size of 0, a source that one of its own split set's names
// would overwrite, and a name that would break the info or batch file, before anything is opened. A failed
// read or write removes the piece it was writing and writes no info file. Never throws.
void Divide(const std::string& sourcePath, const std::string& baseName, std::uint32_t pieceSize, bool makeBatch,
            const DisplaySinks& sinks);

} // namespace pelk
