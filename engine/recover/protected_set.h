#pragma once

// Making out a set whose own files no longer show it, from the recovery files that protect its info file.

#include <string>

#include "engine/set/set_discovery.h"

namespace pelk {

// The set `path` names, as MakeOutSet makes it out. Where that finds no set because the file named, or a
// piece, is not there (IDS_NOFILE, IDS_MISSINGPIECE), `path` names a division's info file or first piece
// (NAME.PLK, NAME.001), and the recovery files of NAME beside it protect the info file: the set they
// describe, its pieces NAME.001 up to the count they describe, for a repair or a rebuilding join to take on.
// Its `infoPath` is the file named where it is there, else the recovery files' index. A recovery file named
// (NAME.par2, other.par2, other.vol0+4.par2) stands for the set whose pieces it describes, in its folder, read
// with the other recovery files of its own base name there.
NamedSet MakeOutProtectedSet(const std::string& path);

} // namespace pelk
