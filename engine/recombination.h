#pragma once

#include <cstdint>
#include <string>

#include "display_sinks.h"

namespace pelk {

// Joins the pieces named after the info file at `infoPath` (its name without folder and extension, then
// .001 .. .pieceCount, in the current directory) into a new file `targetName` in the current directory,
// which then gets the last piece's times. Every piece is looked up before the target is created; the target
// is created exclusively and never replaces an existing file. A failed read or write removes the partial
// target. The outcome is the last text shown on `sinks.status`. Never throws.
void Recombine(const std::string& infoPath, const std::string& targetName, std::int32_t pieceCount,
               const DisplaySinks& sinks);

} // namespace pelk
