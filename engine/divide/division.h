#pragma once

#include <cstdint>
#include <string>

#include "engine/digest/digest.h"
#include "engine/divide/division_plan.h"
#include "engine/messages/display_sinks.h"
#include "engine/recover/set_recovery.h"
#include "engine/messages/status_messages.h"

namespace pelk {

struct DivisionRequest {
    std::string sourcePath;
    std::string baseName;        // the pieces are baseName.001, baseName.002, ...
    std::uint64_t pieceSize = 0; // 1 .. 4,294,967,295
    bool makeBatch = false;
    std::string destination = "."; // the folder the set is written into
    // The window's rules: a source of 4 GiB or more is refused. Without them any size is divided, up to
    // the 2,147,483,647 pieces an info file can count.
    bool sourceBelow4GiB = true;
    // The window's rules refuse a source smaller than the piece size; without them it becomes one piece. An empty
    // source is refused either way.
    bool sourceAtLeastPieceSize = true;
    // Every file on the medium before "finished". Off, the system writes them out when it likes.
    bool durable = true;
    // Also writes the checksum file, baseName.sha256: the pieces' and the source's digests as sha256sum
    // writes them.
    bool checksum = false;
    // The checksum file's digests, which also name its extension; never null.
    const DigestAlgorithm* checksumAlgorithm = &DefaultDigest();
    // Also writes recovery files (baseName.par2 and its volumes) that can rebuild this many of the pieces;
    // none when it comes to 0.
    RecoveryAmount recovery;
    // Replaces a set of another source's under the base name (its info file, or its checksum file, names a
    // source of another name); without it the division refuses with IDS_OTHERFILESSET.
    bool replaceOtherSet = false;
    // Threads writing pieces ahead of the one reported; 0 chooses after the processors and the piece size,
    // 1 writes every piece on the calling thread.
    unsigned workers = 0;
};

// Divides the source into pieces of `pieceSize` bytes in the destination folder, each stamped with the
// source's times and its permission bits, with the join batch file (`makeBatch`), the checksum file
// (`checksum`), the recovery files (`recovery`) and the info file. Every file waits in the set's hidden
// staging folder until all of them are complete (and on the medium when durable); then they are published
// in one short step, the info file last, and files of an older set of that name that the new one does not
// have go with it (its batch or checksum file when none is made, its recovery files, its pieces above the
// new count). A run that does not finish (any failure message, an interruption through
// platform/interruption.h, a source that changed while it was read) leaves the folder as it was. Before
// piece 1 it refuses a piece size of 0, a source that is not a regular file, a source under one of the
// names its set writes or removes, names that would break the info or batch file or not fit the folder, a
// folder under a name the set publishes, a checksum file of other files under the set's checksum name (with
// `checksum`), the set of a source of another name (unless `replaceOtherSet`), a set another run is using,
// and a destination that takes no new entry. Returns the message
// the run ends with, also the last text shown on `sinks.status`: IDS_FINISHED once the set is published.
// `detail`, when given, receives the file concerned and the system's error. Never throws.
MessageId Divide(const DivisionRequest& request, const DisplaySinks& sinks, FailureDetail* detail = nullptr);

// The set of another source's that the division would replace, as the division itself would find it now:
// for a front end that asks its user before it divides with `replaceOtherSet`.
std::optional<OtherFilesSet> FindOtherFilesSet(const DivisionRequest& request);

// The window's division: into the current directory, with its rules.
MessageId Divide(const std::string& sourcePath, const std::string& baseName, std::uint32_t pieceSize, bool makeBatch,
                 const DisplaySinks& sinks);

} // namespace pelk
