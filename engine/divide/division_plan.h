#pragma once

// What a division will write and remove in its folder, and every refusal that can be known before its
// first piece: names too long for the folder, a source that is a file of its own set, a checksum file that
// is not the set's, a folder under a name the set must publish.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/digest/digest.h"
#include "engine/messages/display_sinks.h"
#include "platform/file_system.h"
#include "platform/folder.h"
#include "engine/messages/status_messages.h"

namespace pelk {

struct DivisionPlanRequest {
    platform::FileInfo source;
    std::string sourceName; // the source's own name, without its folder
    std::string baseName;
    std::int64_t pieceCount = 0;
    bool makeBatch = false;
    bool checksum = false;
    bool replaceOtherSet = false; // a set of another source's under the base name may be replaced
    // The algorithm of the checksum file written; an older set's of another algorithm goes.
    const DigestAlgorithm* checksumAlgorithm = &DefaultDigest();
};

struct DivisionPlan {
    std::vector<std::int64_t> takenPieces; // ascending: numbers whose names an entry holds now
    bool infoTaken = false;
    bool batchTaken = false;
    bool checksumTaken = false;
    // Files of an older set that the new one does not have: its batch or checksum file when the run makes
    // none, its recovery files, its pieces above the new count up to the count its info file gives. A new
    // file under one of these names replaces it instead (the division takes it off the list).
    std::vector<std::string> removals;
};

struct DivisionRefusal {
    MessageId id;
    FailureDetail detail;
    std::string insert; // for a message with a %1
};

// True when `name` is piece n of `baseName` for some n from 1 to `upTo`, letter case of A to Z aside.
bool IsPieceNameOf(std::string_view name, std::string_view baseName, std::int64_t upTo);

// The files of an older set of `baseName` in `folder` that a new set of `pieceCount` pieces, with or without
// its batch and checksum file (of `checksumAlgorithm`), does not replace: what a division removes in its
// publication (its DivisionPlan::removals), for a division that learns its count only at the end (of a
// stream).
std::vector<std::string> OlderSetRemovals(const platform::Folder& folder, const std::string& baseName,
                                          std::int64_t pieceCount, bool makeBatch, bool checksum,
                                          const DigestAlgorithm& checksumAlgorithm);

// The set of another file that a division of `sourceName` into `baseName`'s set would replace: the file that
// tells (the info file, whose line 1 names its source, or else the set's checksum file of any algorithm,
// whose last line does) and the name of the source it belongs to. Empty where the set there is this
// source's, or none is.
struct OtherFilesSet {
    std::string setFile;
    std::string sourceName;
};
std::optional<OtherFilesSet> FindOtherFilesSet(const platform::Folder& folder, const std::string& baseName,
                                               const std::string& sourceName);

std::variant<DivisionPlan, DivisionRefusal> PlanDivision(const platform::Folder& folder,
                                                         const DivisionPlanRequest& request);

} // namespace pelk
