#pragma once

// Joining a set onto a descriptor (a pipe, standard output) instead of into a new file.

#include <cstdint>
#include <string>

#include "engine/messages/display_sinks.h"
#include "engine/set/set_layout.h"
#include "engine/messages/status_messages.h"

namespace pelk {

struct StreamRecombinationRequest {
    std::string infoPath;           // the info file (or first piece) the set was named by
    std::string piecesFolder = "."; // where the pieces lie
    std::string pieceBase;          // pieces are pieceBase.001 ... after `layout`
    SetLayout layout;
    std::int32_t pieceCount = 0;
    bool countedByPieces = false; // as RecombinationRequest's
    int output = 1; // written to; not closed
};

// Writes pieces 1 .. pieceCount of the set, in order, to `output`. Every piece is looked up first, in the
// shape its layout asks (as Recombine does), so that a missing or misshapen piece writes nothing. When the
// set's checksum file lies beside the pieces, each piece is digested and compared with its line before any
// of its bytes are written (a piece without a line is IDS_CHECKSUMLACKS, when it comes to it): a damaged piece ends the run with IDS_PIECEDAMAGED and the output holds only the pieces
// before it; the piece is digested again as it is written, so a piece that changed between the two reads
// is reported as damaged too. A write that fails is IDS_DISKSIZEERROR (the file "standard output" when
// `output` is 1). Returns the message the run ends with, also the last shown on `sinks.status`.
MessageId RecombineToStream(const StreamRecombinationRequest& request, const DisplaySinks& sinks,
                            FailureDetail* detail = nullptr);

} // namespace pelk
