#pragma once

// Dividing what a descriptor delivers (a pipe, standard input) into a set, when its size is not known
// before it ends.

#include <cstdint>
#include <string>

#include "engine/digest/digest.h"
#include "engine/messages/display_sinks.h"
#include "engine/messages/status_messages.h"

namespace pelk {

struct StreamDivisionRequest {
    int input = 0;                 // read until it ends; not closed
    std::string sourceName;        // the info file's line 1: the name the set joins into
    std::string baseName;          // the pieces are baseName.001, baseName.002, ...
    std::uint64_t pieceSize = 0;   // 1 .. 4,294,967,295
    std::string destination = "."; // the folder the set is written into
    bool makeBatch = false;
    bool checksum = false; // baseName.sha256: the pieces' digests and the whole input's under sourceName
    const DigestAlgorithm* checksumAlgorithm = &DefaultDigest(); // of the checksum file; never null
    bool durable = true;
    bool replaceOtherSet = false; // as a division's: a set whose files name another source may be replaced
};

// Reads the input to its end into pieces of `pieceSize` bytes (the last one holds the rest), each written
// under a temporary entry in the destination, and publishes the set only once the input has ended: the
// pieces, the batch and checksum files, and last the info file, after the info, checksum and batch files
// of the base name that were there are removed. The pieces get the time they were written. Before each
// block the folder must have room for it (IDS_NOTENOUGHSPACE). An input that ends before its first byte is
// IDS_SMALLERTHANSIZE (insert "0"); a failure or an interruption ends the run with nothing of it published
// and the set that was there untouched. Refuses what a division refuses: a piece size of 0, names that
// would break the info or batch file or not fit the folder, a set another run is using, the set of a source
// of another name (unless `replaceOtherSet`), and a piece name
// that holds the input itself (standard input redirected from a file of the set). Each complete piece
// waits in the staging folder as a division's do, so a set may have more pieces than the process may
// hold open.
// Returns the message the run ends with, also the last shown on `sinks.status`. Never throws.
MessageId DivideStream(const StreamDivisionRequest& request, const DisplaySinks& sinks,
                       FailureDetail* detail = nullptr);

} // namespace pelk
