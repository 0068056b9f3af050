#pragma once

// A set's recovery files: NAME.par2 and its volumes beside the pieces, which par2 and its peers read too.
// Adding them to a set, rebuilding its missing or damaged pieces from them, and saying what they can do.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/messages/display_sinks.h"
#include "engine/publish/run_folder.h"
#include "engine/recover/stand_ins.h"
#include "platform/file_system.h"
#include "platform/folder.h"
#include "platform/pending_file.h"
#include "engine/set/set_discovery.h"
#include "engine/set/set_layout.h"
#include "engine/messages/status_messages.h"

namespace pelk {

// How many lost pieces the recovery files must be able to rebuild: a count, or a percentage of the set's
// pieces rounded up to whole pieces.
struct RecoveryAmount {
    std::uint32_t pieces = 0;
    std::optional<std::uint32_t> thousandthsOfPercent; // 12.5% is 12500

    // The count for a set of `pieceCount` pieces (at least 1 for any percentage above 0).
    std::uint64_t piecesOf(std::int64_t pieceCount) const
    {
        if (!thousandthsOfPercent)
            return pieces;
        return (static_cast<std::uint64_t>(pieceCount) * *thousandthsOfPercent + 99999) / 100000;
    }
};

// Writes the recovery files of an existing set, every piece there in the shape a division writes: the
// volumes, then NAME.par2, each published whole, replacing the set's older recovery files. Shows each
// file's name as it is published, then IDS_FINISHED or the message that stopped it (an interruption
// leaves the older files as they were).
MessageId ProtectSet(const NamedSet& set, const RecoveryAmount& amount, StatusSink& status, bool durable,
                     FailureDetail* detail = nullptr);

// Writes every missing, damaged or wrongly sized piece of `set` back from its recovery files, each published
// whole under its name, once all of them can be rebuilt; refuses before writing anything otherwise
// (IDS_CANNOTREBUILD with the recovery slices still needed). Shows IDS_PIECESREBUILT, then IDS_FINISHED.
MessageId RepairSet(const NamedSet& set, StatusSink& status, bool durable, FailureDetail* detail = nullptr);

// What the recovery files beside a set say about it, for a check without writing.
struct RecoveryReport {
    bool found = false;                      // NAME.par2 or a volume lies beside the pieces
    std::vector<MessageId> lines;            // what to show, in order, with `inserts`
    std::vector<std::string> inserts;
    std::vector<std::string> damagedPieces;  // pieces the recovery files find missing, damaged or mis-sized
    std::vector<std::string> wholePieces;    // pieces whose every slice matches the recovery files
};
RecoveryReport ReportRecovery(const NamedSet& set);

// Whether `name` is one of the recovery files of the base name `baseName`: NAME.par2, NAME.volX+Y.par2.
bool IsSetRecoveryFile(const std::string& baseName, std::string_view name);

// A division's recovery files, made from its source on threads of their own while the pieces are written:
// a piece is a stretch of the source, so its slices are read there.
class DivisionRecovery {
public:
    // Plans the recovery files of `pieceCount` pieces of `pieceSize` bytes (the last one the rest of
    // `sourceSize`) named after `baseName`, for `amount` of them.
    DivisionRecovery(const std::string& baseName, std::uint64_t sourceSize, std::uint64_t pieceSize,
                     std::int64_t pieceCount, const RecoveryAmount& amount);
    ~DivisionRecovery();
    DivisionRecovery(const DivisionRecovery&) = delete;
    DivisionRecovery& operator=(const DivisionRecovery&) = delete;

    // Why the set can have no recovery files (too many or too small pieces, more asked for than there are);
    // checked before the division writes anything.
    std::optional<MessageId> refusal() const { return m_refusal; }
    // The bytes the recovery files take, for the free-space check.
    std::uint64_t bytes() const;
    // Starts making the files in `folder` from `source` (open until finish() returns), with `permissions`.
    void start(const platform::Folder& folder, const platform::File& source, mode_t permissions);

    struct Made {
        std::optional<MessageId> failure; // with `detail`
        FailureDetail detail;
        std::vector<std::pair<std::string, platform::PendingFile>> files; // the volumes, then the index
    };
    // Waits for the files: complete and not yet named, or the failure.
    Made finish();

private:
    struct State;
    std::unique_ptr<State> m_state;
    std::optional<MessageId> m_refusal;
};

// The pieces a join rebuilds before it reads them: when recovery files lie beside the pieces and find a
// piece missing, damaged or of the wrong size, it is rebuilt into an unnamed file of `scratch` (the join's
// destination, which is writable where the pieces' medium may not be), proven against the recovery files,
// and read from there; nothing of it stays when the join ends.
class JoinRebuild {
public:
    // Empty when every piece is whole or there are no recovery files; otherwise, when the pieces cannot all
    // be rebuilt, the refusal (with its insert in `insert`), before anything is written.
    std::optional<MessageId> prepare(const platform::Folder& pieces, const platform::Folder& scratch,
                                     const std::string& pieceBase, std::int32_t pieceCount, const SetLayout& layout,
                                     const RecoveryLocation& recovery, std::string& insert, FailureDetail* detail);
    // The rebuilt piece `name` (or the file that stands in for it) as a look-up would show it; empty when it was
    // not rebuilt.
    std::optional<platform::FileInfo> info(const std::string& name) const;
    // The rebuilt piece `name` opened afresh for reading (its own offset); not open when it was not rebuilt.
    platform::File open(const std::string& name) const;
    std::size_t rebuiltCount() const { return m_files.size(); }
    // Damaged pieces read from files under other names, which hold their bytes.
    const std::vector<StandIn>& standIns() const { return m_standIns; }
    // Pieces the recovery files call damaged that the checksum file shows whole: not rebuilt.
    const std::vector<std::string>& contradicted() const { return m_contradicted; }
    // Whether the recovery files beside the pieces were not made for them, and so were not used.
    bool foreign() const { return m_foreign; }

private:
    std::optional<RunRefusal> rebuild(const platform::Folder& pieces, const platform::Folder& scratch,
                                      const NamedSet& set);

    struct Rebuilt {
        std::string name;
        platform::PendingFile file;
    };
    mutable std::vector<Rebuilt> m_files; // looking one up asks its descriptor, which is not const
    std::vector<StandIn> m_standIns;
    std::vector<std::string> m_contradicted;
    bool m_foreign = false;
};

} // namespace pelk
