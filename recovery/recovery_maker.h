#pragma once

// Making the recovery files of a set of pieces: NAME.par2, the index that describes every piece and its
// slices, and the volumes NAME.volFIRST+COUNT.par2 that hold the recovery slices, each with a copy of the
// index, together able to rebuild any `recoveryPieces` pieces.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "platform/folder.h"
#include "platform/pending_file.h"

namespace pelk::recovery {

struct ProtectedFile {
    std::string name; // a plain name in the folder
    int fd = -1;      // open for reading: the file itself, or a file it is a stretch of (a division's source)
    std::uint64_t length = 0;
    std::uint64_t offset = 0; // where its bytes begin in fd
};

struct VolumePlan {
    std::uint32_t firstExponent = 0;
    std::uint32_t count = 0;
    std::string name;
};

struct RecoveryPlan {
    std::string indexName;
    std::uint64_t sliceSize = 0;
    std::uint32_t inputSlices = 0;
    std::uint32_t recoverySlices = 0;
    std::uint64_t indexSize = 0;
    std::vector<VolumePlan> volumes;
};

enum class PlanRefusal {
    TooManyPieces // more pieces than the recovery slices can number
};

// Slice size rule: a full piece is cut into 8 slices (fewer when the set would pass 32,768 input slices), and
// `recoveryPieces` pieces take 8 * recoveryPieces recovery slices. Every volume holds a copy of the index
// after its slices: as many slices as fit beside it in a piece where the index takes at most half a piece
// (with large pieces, 7 of the 8, so about 8/7 * recoveryPieces volumes, none larger than a piece), else
// about the index's size in slices (no volume larger than twice the index). `pieceSize` is the size of
// every piece but the last.
std::variant<RecoveryPlan, PlanRefusal> PlanRecovery(const std::string& baseName,
                                                     std::span<const ProtectedFile> pieces,
                                                     std::uint64_t pieceSize, std::uint32_t recoveryPieces);

struct MadeFile {
    std::string name;
    platform::PendingFile file;
};

struct MakingOutcome {
    enum class Status { Done, ReadFailed, WriteFailed, Interrupted };
    Status status = Status::Done;
    std::string file; // the piece or recovery file a failure is about
    int errorCode = 0;
    std::vector<MadeFile> files; // Done: every volume, then the index, complete and not yet named
};

// Writes the recovery files `plan` lays out for `pieces` as pending files in `folder` with the permission
// bits `permissions`, on `workers` threads. The caller publishes them, the index last.
MakingOutcome MakeRecoveryFiles(const platform::Folder& folder, std::span<const ProtectedFile> pieces,
                                const RecoveryPlan& plan, mode_t permissions, unsigned workers);

// The index name of base name NAME: NAME.par2.
std::string IndexFileName(const std::string& baseName);
// True for NAME.par2 and NAME.volX+Y.par2 as recovery files of `baseName` are named.
bool IsRecoveryFileName(const std::string& baseName, std::string_view name);

} // namespace pelk::recovery
