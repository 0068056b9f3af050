/*
 * Turns the recovery files' view of a set into message lines, inserts and two lists of piece
 * names. ReportRecovery opens the set's folder, has ReadAndAssess weigh the pieces, and ends with
 * a single line when UnusableRecovery rules the files out. Otherwise the evidence comes first and
 * one verdict last, both read from the same assessment.
 */
#include "engine/recover/recovery_state.h"
#include "engine/recover/set_recovery.h"
#include "recovery/recovery_maker.h"

namespace pelk {

bool IsSetRecoveryFile(const std::string& baseName, std::string_view name)
{
    return recovery::IsRecoveryFileName(baseName, name);
}

RecoveryReport ReportRecovery(const NamedSet& set)
{
    RecoveryReport report;
    const platform::Folder folder = platform::Folder::Open(set.folder);
    if (!folder.isOpen())
        return report;
    const RecoveryState state = ReadAndAssess(folder, set);
    report.found = !state.data.fileNames.empty();
    if (!report.found)
        return report;
    // Pushes to both lists together, so that lines[i] takes inserts[i]; a message without an
    // insert still adds an empty string.
    const auto line = [&](MessageId id, std::string insert = {}) {
        report.lines.push_back(id);
        report.inserts.push_back(std::move(insert));
    };
    if (const std::optional<MessageId> unusable = UnusableRecovery(state)) {
        line(*unusable);
        return report;
    }
    for (const std::string& piece : state.contradicted)
        line(MessageId::IDS_RECOVERYCONTRADICTS, piece);
    for (const StandIn& standIn : state.standIns)
        line(MessageId::IDS_STANDIN, StandInInsert(standIn));
    line(MessageId::IDS_RECOVERYSLICES, std::to_string(state.assessment.recoverySlices));
    report.damagedPieces = DamagedPieces(set, state.assessment);
    for (std::int32_t n = 1; n <= set.pieceCount; ++n) {
        std::string name = PieceName(set.pieceBase, set.layout, n);
        // A piece the recovery files do not describe has no condition here, so it is in neither
        // wholePieces nor damagedPieces.
        if (const recovery::FileCondition* condition = state.assessment.find(name); condition && condition->whole())
            report.wholePieces.push_back(std::move(name));
    }
    // Undescribed damage is asked about first: recovery slices cannot bring back a piece the files
    // do not describe, however many there are.
    if (const std::optional<std::string> piece = UndescribedDamage(folder, set, state.assessment))
        line(MessageId::IDS_NOTPROTECTED, *piece);
    else if (state.assessment.missingSlices == 0 && report.damagedPieces.empty()) {
        if (state.contradicted.empty()) // else the slices of a piece the checksum file vouches for do not
            line(MessageId::IDS_SLICESWHOLE);
    }
    else if (state.assessment.shortBy() > 0)
        line(MessageId::IDS_CANNOTREBUILD, std::to_string(state.assessment.shortBy()));
    else
        line(MessageId::IDS_CANREBUILD, std::to_string(state.assessment.missingSlices));
    return report;
}

} // namespace pelk
