#include <algorithm>

#include "engine/recover/recovery_state.h"
#include "engine/recover/set_recovery.h"
#include "recovery/recovery_maker.h"
#include "engine/set/set_layout.h"
#include "platform/file_copy.h"
#include "platform/interruption.h"
#include "platform/processors.h"

namespace pelk {
namespace {

// Writing a set's missing and damaged files back from its recovery files. Every way out of a run that does
// not finish is stop(): what it rebuilt is pending and goes with it, nothing of the set is touched.
class Repair {
public:
    Repair(const NamedSet& set, StatusSink& status, bool durable, FailureDetail* detail)
        : m_set(set), m_status(status), m_durable(durable), m_detail(detail)
    {
    }

    MessageId run();

private:
    std::optional<MessageId> openSet();
    std::optional<MessageId> readRecovery();
    std::optional<MessageId> findDamage();
    std::optional<MessageId> rebuild();
    std::optional<MessageId> copyStandIns();
    std::optional<MessageId> publish();

    MessageId stop(MessageId id, const FailureDetail& detail = {}, const std::string& insert = {});
    MessageId stop(const RunRefusal& refusal) { return stop(refusal.id, refusal.detail, refusal.insert); }
    // A failure about `file`, which the message names.
    MessageId stopAt(MessageId id, const std::string& file, int error = 0) { return stop(id, {file, error}, file); }
    std::optional<MessageId> stopIfInterrupted()
    {
        return platform::InterruptingSignal() != 0 ? std::optional{stop(MessageId::IDS_INTERRUPTED)} : std::nullopt;
    }

    NamedSet m_set;
    StatusSink& m_status;
    const bool m_durable;
    FailureDetail* m_detail;
    platform::Folder m_folder;
    platform::RunLock m_lock;
    RecoveryState m_state;
    std::vector<std::string> m_damaged;
    std::optional<platform::FileInfo> m_sibling; // a whole piece, whose bits and times rebuilt ones take
    std::vector<recovery::RebuiltFile> m_rebuilt;
};

MessageId Repair::run()
{
    for (const auto step : {&Repair::openSet, &Repair::readRecovery, &Repair::findDamage, &Repair::rebuild,
                            &Repair::copyStandIns, &Repair::publish}) {
        if (const std::optional<MessageId> failure = (this->*step)())
            return *failure;
    }
    ShowMessage(m_status, MessageId::IDS_PIECESREBUILT, std::to_string(m_rebuilt.size()));
    return ShowMessage(m_status, MessageId::IDS_FINISHED);
}

MessageId Repair::stop(MessageId id, const FailureDetail& detail, const std::string& insert)
{
    m_rebuilt.clear();
    if (m_detail && (!detail.file.empty() || detail.error != 0))
        *m_detail = detail;
    return ShowMessage(m_status, id, insert);
}

std::optional<MessageId> Repair::openSet()
{
    if (const std::optional<RunRefusal> refused =
            OpenSetFolder(m_set.folder, m_set.pieceBase, platform::RunLock::Mode::Exclusive, m_folder, m_lock))
        return stop(*refused);
    // An info file that counts no pieces is rebuilt with them where the recovery files protect it.
    if (m_set.pieceCount < 1)
        m_set.pieceCount = DescribedPieceCount(m_folder, m_set);
    if (m_set.pieceCount < 1)
        return stop(MessageId::IDS_NOPIECES);
    return std::nullopt;
}

// The recovery files, and whether the set lets them be used.
std::optional<MessageId> Repair::readRecovery()
{
    m_state = ReadAndAssess(m_folder, m_set);
    const std::string index = RecoveryFilesName(m_set);
    if (m_state.data.fileNames.empty())
        return stopAt(MessageId::IDS_NORECOVERY, index);
    if (const std::optional<MessageId> unusable = UnusableRecovery(m_state))
        return *unusable == MessageId::IDS_INTERRUPTED ? stop(*unusable) : stopAt(*unusable, index);
    for (const std::string& piece : m_state.contradicted)
        ShowMessage(m_status, MessageId::IDS_RECOVERYCONTRADICTS, piece);
    return std::nullopt;
}

// What is to be rebuilt, refused before anything is written where the recovery files cannot do it.
std::optional<MessageId> Repair::findDamage()
{
    if (const std::optional<std::string> piece = UndescribedDamage(m_folder, m_set, m_state.assessment))
        return stopAt(MessageId::IDS_NOTPROTECTED, *piece);
    if (const std::optional<MessageId> interrupted = stopIfInterrupted())
        return interrupted;
    m_damaged = DamagedFiles(m_set, m_state.assessment);
    if (m_damaged.empty() && m_state.standIns.empty())
        return stop(MessageId::IDS_SETWHOLE);
    for (const StandIn& standIn : m_state.standIns)
        ShowMessage(m_status, MessageId::IDS_STANDIN, StandInInsert(standIn));
    if (m_state.assessment.shortBy() > 0)
        return stop(MessageId::IDS_CANNOTREBUILD, {}, std::to_string(m_state.assessment.shortBy()));
    return std::nullopt;
}

std::optional<MessageId> Repair::rebuild()
{
    std::vector<std::string> notWhole = m_damaged; // as they lie under their names
    for (const StandIn& standIn : m_state.standIns)
        notWhole.push_back(standIn.piece);
    m_sibling = WholeSibling(m_folder, m_set, notWhole);
    if (m_damaged.empty())
        return std::nullopt; // every damaged piece has a stand-in
    const auto isDamaged = [&](const std::string& name) {
        return std::find(m_damaged.begin(), m_damaged.end(), name) != m_damaged.end();
    };
    recovery::RebuildOutcome rebuilt =
        recovery::Rebuild(m_folder, m_state.data, m_state.assessment, isDamaged,
                          RebuiltPermissions(m_folder, m_set, m_sibling), platform::AvailableProcessors());
    if (const std::optional<RunRefusal> refused = RebuildRefusal(rebuilt, MessageId::IDS_DIVIDEERROR))
        return stop(*refused);
    m_rebuilt = std::move(rebuilt.files);
    return stopIfInterrupted();
}

// Each stand-in's bytes copied under its piece's name, proven against the recovery files as a rebuilt piece
// is; the user's file stays as it is, under its own name.
std::optional<MessageId> Repair::copyStandIns()
{
    for (const StandIn& standIn : m_state.standIns) {
        const std::optional<platform::FileInfo> source = standIn.opened.status();
        platform::PendingFile copy = platform::PendingFile::Create(
            m_folder, RebuiltPermissions(m_folder, m_set, m_sibling), platform::PendingFile::Access::ReadWrite,
            standIn.piece);
        if (!copy.isOpen())
            return stopAt(MessageId::IDS_DIVIDEERROR, standIn.piece, copy.errorCode());
        if (!source)
            return stopAt(MessageId::IDS_PIECEREADERROR, standIn.file, standIn.opened.errorCode());
        platform::FileCopier copier(platform::FileCopier::Method::InKernel, std::size_t{1} << 20);
        const platform::CopyOutcome copied =
            copier.copyAt(standIn.opened, 0, copy.file(), static_cast<std::size_t>(source->size));
        if (copied.stop == platform::CopyOutcome::Stop::WriteFailed)
            return stopAt(MessageId::IDS_DIVIDEERROR, standIn.piece, copied.error);
        if (copied.stop != platform::CopyOutcome::Stop::Complete ||
            !HasDigest(copy.file().descriptor(), source->size, standIn.md5))
            return stopAt(MessageId::IDS_PIECEREADERROR, standIn.file, copied.error);
        m_rebuilt.push_back({standIn.piece, std::move(copy)});
    }
    return stopIfInterrupted();
}

// The rebuilt files under their names, in order, with what their siblings have: the source's times.
std::optional<MessageId> Repair::publish()
{
    // Windows replaces no file that is open: the pieces as found are closed before rebuilt ones take their names.
    m_state.assessment.opened.clear();
    std::sort(m_rebuilt.begin(), m_rebuilt.end(),
              [](const recovery::RebuiltFile& a, const recovery::RebuiltFile& b) { return a.name < b.name; });
    for (recovery::RebuiltFile& file : m_rebuilt) {
        m_status.showStatus(file.name);
        if (m_sibling)
            file.file.file().setTimes(m_sibling->times);
        if (const int error = PublishReplacing(file.file, file.name, m_durable); error != 0)
            return stopAt(MessageId::IDS_DIVIDEERROR, file.name, error);
    }
    if (const platform::Done synced = m_durable ? m_folder.sync() : platform::Done{}; !synced)
        return stopAt(MessageId::IDS_DIVIDEERROR, m_set.folder, synced.error);
    return std::nullopt;
}

} // namespace

MessageId RepairSet(const NamedSet& set, StatusSink& status, bool durable, FailureDetail* detail)
{
    return Repair(set, status, durable, detail).run();
}

} // namespace pelk
