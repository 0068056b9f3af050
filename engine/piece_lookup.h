#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/file_system.h"

namespace pelk {

// Looks pieces 1 .. pieceCount of `pieceBase` up in the current directory before anything is created. A
// piece counts as present when its name leads to something that is no directory (a symbolic link to a file
// does). The name of the first piece that is missing comes back in `missing`; otherwise the last piece's
// look-up, whose times the joined file gets.
std::optional<platform::FileInfo> LookUpAllPieces(const std::string& pieceBase, std::int32_t pieceCount,
                                                  std::string& missing);

} // namespace pelk
