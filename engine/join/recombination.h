#pragma once

#include <cstdint>
#include <string>

#include "engine/messages/display_sinks.h"
#include "engine/set/set_discovery.h"
#include "engine/set/set_layout.h"
#include "engine/messages/status_messages.h"

namespace pelk {

struct RecombinationRequest {
    std::string infoPath;           // the info file (or first piece) the set was named by
    std::string pieceBase;          // pieces are pieceBase.001 ...; empty: the info file's name without extension
    SetLayout layout;               // how the pieces are numbered and sized; by default as a division writes them
    std::string targetName;         // line 1 of the info file, without drive and folder
    std::int32_t pieceCount = 0;    // line 2 of the info file
    std::string piecesFolder = "."; // where the pieces lie
    std::string destination = ".";  // where the joined file is written
    bool durable = true;            // the joined file on the medium before "finished"
    // The user named the joined file: an info file rebuilt from the recovery files gives only the count.
    bool targetNamed = false;
    // No info file counted the pieces: without a checksum file either, the join says the end is unchecked.
    bool countedByPieces = false;
    RecoveryLocation recovery; // where the recovery files that may rebuild lost pieces are
};

// Joins pieces 1 .. pieceCount into a new file `targetName` in the destination folder, with the last
// piece's times and piece 1's permission bits. Every piece is looked up before the target is created and
// must be a regular file (a symbolic link is not followed) in the layout's shape (FitsSetShape). The target is written under a temporary entry and
// named only when whole (and on the medium when durable), never replacing anything: a file that appeared
// under its name meanwhile ends the run with IDS_TARGETEXISTS and nothing of it left. A target name that
// would leave the folder is refused. Where the set's info file is missing or damaged and the recovery files
// beside the pieces protect it, the join takes the name (unless `targetNamed`) and count from the info file
// they rebuild (engine/recover/info_file_rebuild.h), says so, and leaves the info file as it lies. Returns the message the run ends with, also the last text shown on
// `sinks.status`. Never throws.
MessageId Recombine(const RecombinationRequest& request, const DisplaySinks& sinks, FailureDetail* detail = nullptr);

// The window's recombination: pieces from and target into the current directory.
MessageId Recombine(const std::string& infoPath, const std::string& targetName, std::int32_t pieceCount,
                    const DisplaySinks& sinks);

} // namespace pelk
