#pragma once

// The record a division writes in its staging folder, and flushes, before its publication's step changes
// the first name: which set it names, which of its names an older entry held, and what of an older set it
// removes. With it a later run finds out where each file of both sets is after a crash at any point of the
// step, and ends the step (forward, where every new file is still at hand) or undoes it: every move of the
// step can be made again, or undone, from the record and what lies where.
//
// Where each file waits or goes follows from its place in the record, never from a list of names: piece n
// waits as "p<n>" (in the staging folder or one of its writer folders) and goes aside as "a<n>", the record's
// other file i waits as "f<i>" and goes aside as "b<i>", removal i goes aside as "r<i>".

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/write/piece_writer.h"
#include "platform/file_system.h"
#include "platform/folder.h"

namespace pelk {

struct StepRecord {
    using Ranges = std::vector<std::pair<std::int64_t, std::int64_t>>; // first and last, ascending

    std::string pieceBase;
    Ranges pieces;      // the new set's pieces
    Ranges takenPieces; // those whose names an older entry held when the step began
    struct Other {
        std::string name;
        bool taken = false;
    };
    std::vector<Other> others;         // the new set's other files, the last one named last
    std::vector<std::string> removals; // what of an older set goes
    // Pieces named in the staging folder that trade places with the older entry under their name (which
    // then waits under the new one's staged name), with that entry's inode: ascending by number.
    std::vector<std::pair<std::int64_t, std::uint64_t>> exchanges;

    static std::string StagedPieceName(std::int64_t n) { return PieceWriter::StagedName(n); }
    static std::string StagedOtherName(std::size_t i) { return "f" + std::to_string(i); }
    static std::string AsidePieceName(std::int64_t n) { return "a" + std::to_string(n); }
    static std::string AsideOtherName(std::size_t i) { return "b" + std::to_string(i); }
    static std::string AsideRemovalName(std::size_t i) { return "r" + std::to_string(i); }

    static void AddTo(Ranges& ranges, std::int64_t n); // n at least the last one added
    static bool Holds(const Ranges& ranges, std::int64_t n);
};

// Writes the record into `staging` under StagingFolder::kStepRecordName; when `durable`, it and its name are
// on the medium when this returns. 0, or the errno of the call that failed.
int WriteStepRecord(const platform::Folder& staging, const StepRecord& record, bool durable);

// The record in `staging`; empty where there is none, or only part of one (a step that never began).
std::optional<StepRecord> ReadStepRecord(const platform::Folder& staging);

} // namespace pelk
