#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "status_messages.h"

namespace pelk {

// The set a command line names, either by its info file (NAME.PLK) or by its first piece (NAME.001).
struct NamedSet {
    std::optional<MessageId> problem; // why no set could be made out; empty when the rest is filled in
    std::string problemInsert;        // the piece a gap is at, for the message
    std::string infoPath;             // the info file, or the first piece when there is none
    std::string folder;               // where the pieces lie: the folder of the named file
    std::string pieceBase;            // pieces are pieceBase.001, pieceBase.002, ...
    std::string targetName;           // the joined file's name
    std::int32_t pieceCount = 0;
};

// Makes out the set `path` names. An info file is read as the window reads it. A first piece uses the info
// file of its base name when one lies beside it; otherwise the set is NAME.001, NAME.002, ... in the names a
// division writes, up to the first missing number, joined into NAME (the way other tools name their
// volumes: movie.mkv.001 joins into movie.mkv). A piece numbered beyond a gap is reported as the gap
// (IDS_MISSINGPIECE naming the first missing piece), not ignored. Anything else is IDS_NOTINFOFILE.
NamedSet MakeOutSet(const std::string& path);

} // namespace pelk
