#include <algorithm>
#include <variant>

#include "engine/recover/recovery_state.h"
#include "engine/recover/set_recovery.h"
#include "engine/set/set_layout.h"
#include "platform/interruption.h"
#include "platform/processors.h"
#include "recovery/md5.h"
#include "recovery/recovery_maker.h"

namespace pelk {
namespace {

// Adding recovery files to an existing set. Every way out of a run that does not finish is stop(): the
// files it made are pending and go with it, the older ones stay.
class Protection {
public:
    Protection(const NamedSet& set, const RecoveryAmount& amount, StatusSink& status, bool durable,
               FailureDetail* detail)
        : m_set(set), m_amount(amount), m_status(status), m_durable(durable), m_detail(detail)
    {
    }

    MessageId run();

private:
    std::optional<MessageId> openSet();
    std::optional<MessageId> openPieces();
    std::optional<MessageId> makeFiles();
    std::optional<MessageId> publish();

    MessageId stop(MessageId id, const FailureDetail& detail = {}, const std::string& insert = {});
    MessageId stop(const RunRefusal& refusal) { return stop(refusal.id, refusal.detail, refusal.insert); }
    // A failure about `file`, which the message names.
    MessageId stopAt(MessageId id, const std::string& file, int error) { return stop(id, {file, error}, file); }

    const NamedSet& m_set;
    const RecoveryAmount& m_amount;
    StatusSink& m_status;
    const bool m_durable;
    FailureDetail* m_detail;
    std::uint64_t m_wanted = 0;
    WholeSetRun m_run;
    std::vector<platform::File> m_opened; // the pieces, open while the files are made
    std::vector<recovery::ProtectedFile> m_protected;
    recovery::MakingOutcome m_made;
};

MessageId Protection::run()
{
    for (const auto step : {&Protection::openSet, &Protection::openPieces, &Protection::makeFiles,
                            &Protection::publish}) {
        if (const std::optional<MessageId> failure = (this->*step)())
            return *failure;
    }
    return ShowMessage(m_status, MessageId::IDS_FINISHED);
}

MessageId Protection::stop(MessageId id, const FailureDetail& detail, const std::string& insert)
{
    m_made.files.clear();
    if (m_detail && (!detail.file.empty() || detail.error != 0))
        *m_detail = detail;
    return ShowMessage(m_status, id, insert);
}

// The set whole, locked, and able to have the amount asked for.
std::optional<MessageId> Protection::openSet()
{
    const std::optional<MessageId> missingDigest =
        recovery::Md5Available() ? std::nullopt : std::optional{MessageId::IDS_NODIGESTLIBRARY};
    if (const std::optional<RunRefusal> refused = OpenWholeSet(m_set, missingDigest, m_run))
        return stop(*refused);
    m_wanted = m_amount.piecesOf(m_set.pieceCount);
    if (m_wanted > static_cast<std::uint64_t>(m_set.pieceCount))
        return stop(MessageId::IDS_RECOVERYBEYONDSET, {}, std::to_string(m_set.pieceCount));
    if (m_set.pieceCount > static_cast<std::int32_t>(recovery::kMostInputSlices / 2))
        return stop(MessageId::IDS_TOOMANYFORRECOVERY);
    return std::nullopt;
}

std::optional<MessageId> Protection::openPieces()
{
    AllowOpenFiles(static_cast<std::uint64_t>(m_set.pieceCount));
    for (std::int32_t n = 1; n <= m_set.pieceCount; ++n) {
        std::string name = PieceName(m_set.pieceBase, m_set.layout, n);
        platform::File file = m_run.folder.openForReading(name);
        const std::optional<platform::FileInfo> info = file.isOpen() ? file.status() : std::nullopt;
        if (!info || !info->isRegular)
            return stopAt(MessageId::IDS_PIECEREADERROR, name, file.errorCode());
        m_protected.push_back({std::move(name), file.descriptor(), info->size});
        m_opened.push_back(std::move(file));
    }
    return std::nullopt;
}

// The recovery files, complete and not yet named.
std::optional<MessageId> Protection::makeFiles()
{
    const auto planned = recovery::PlanRecovery(m_set.pieceBase, m_protected, m_run.pieces.pieceSize,
                                                static_cast<std::uint32_t>(m_wanted));
    if (std::holds_alternative<recovery::PlanRefusal>(planned))
        return stop(MessageId::IDS_TOOMANYFORRECOVERY);
    m_made = recovery::MakeRecoveryFiles(m_run.folder, m_protected, std::get<recovery::RecoveryPlan>(planned),
                                         m_run.pieces.first.permissions, platform::AvailableProcessors());
    switch (m_made.status) {
    case recovery::MakingOutcome::Status::Done:
        break;
    case recovery::MakingOutcome::Status::Interrupted:
        return stop(MessageId::IDS_INTERRUPTED);
    case recovery::MakingOutcome::Status::ReadFailed:
        return stopAt(MessageId::IDS_PIECEREADERROR, m_made.file, m_made.errorCode);
    case recovery::MakingOutcome::Status::WriteFailed:
        return stopAt(MessageId::IDS_DIVIDEERROR, m_made.file, m_made.errorCode);
    }
    if (platform::InterruptingSignal() != 0)
        return stop(MessageId::IDS_INTERRUPTED);
    return std::nullopt;
}

// The new files under their names, the index last, and the older ones they do not replace gone.
std::optional<MessageId> Protection::publish()
{
    // Older recovery files of this name that the new ones do not replace would describe other slices.
    std::vector<std::string> stale;
    m_run.folder.list([&](std::string_view name) {
        if (recovery::IsRecoveryFileName(m_set.pieceBase, name) &&
            std::none_of(m_made.files.begin(), m_made.files.end(),
                         [&](const recovery::MadeFile& file) { return file.name == name; }))
            stale.emplace_back(name);
    });
    for (recovery::MadeFile& file : m_made.files) { // the index comes last: with it, every volume is there
        m_status.showStatus(file.name);
        if (const int error = PublishReplacing(file.file, file.name, m_durable); error != 0)
            return stopAt(MessageId::IDS_DIVIDEERROR, file.name, error);
    }
    for (const std::string& name : stale)
        m_run.folder.remove(name);
    if (const platform::Done synced = m_durable ? m_run.folder.sync() : platform::Done{}; !synced)
        return stopAt(MessageId::IDS_DIVIDEERROR, m_set.folder, synced.error);
    return std::nullopt;
}

} // namespace

MessageId ProtectSet(const NamedSet& set, const RecoveryAmount& amount, StatusSink& status, bool durable,
                     FailureDetail* detail)
{
    return Protection(set, amount, status, durable, detail).run();
}

} // namespace pelk
