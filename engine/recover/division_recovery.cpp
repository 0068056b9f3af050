/*
 * Makes the recovery files of a division in the background while the caller goes on. The
 * constructor checks the limits and works out a plan, or sets `m_refusal` and leaves the state
 * without one; `start` hands that plan to a worker thread, and `finish` waits for it and turns its
 * outcome into files or a message. The calls must come in that order, and `start` needs a plan,
 * since the worker dereferences it unchecked.
 */
#include <algorithm>
#include <thread>
#include <variant>

#include "engine/recover/set_recovery.h"
#include "engine/set/split_set_files.h"
#include "platform/processors.h"
#include "recovery/md5.h"
#include "recovery/packets.h"
#include "recovery/recovery_maker.h"

namespace pelk {

// The worker is declared last so that it is destroyed first: a jthread joins in its destructor, so
// the pieces, plan and outcome it uses outlive it even when `finish` is never called.
struct DivisionRecovery::State {
    std::vector<recovery::ProtectedFile> pieces;
    std::optional<recovery::RecoveryPlan> plan;
    recovery::MakingOutcome outcome;
    std::jthread worker;
};

DivisionRecovery::DivisionRecovery(const std::string& baseName, std::uint64_t sourceSize, std::uint64_t pieceSize,
                                   std::int64_t pieceCount, const RecoveryAmount& amount)
    : m_state(std::make_unique<State>())
{
    if (!recovery::Md5Available()) {
        m_refusal = MessageId::IDS_NODIGESTLIBRARY;
        return;
    }
    const std::uint64_t wanted = amount.piecesOf(pieceCount);
    if (wanted > static_cast<std::uint64_t>(pieceCount)) {
        m_refusal = MessageId::IDS_RECOVERYBEYONDSET;
        return;
    }
    // Checked before the loop below, which also bounds how many piece entries are built.
    if (pieceCount > static_cast<std::int64_t>(recovery::kMostInputSlices / 2)) {
        m_refusal = MessageId::IDS_TOOMANYFORRECOVERY;
        return;
    }
    for (std::int64_t n = 1; n <= pieceCount; ++n) {
        const std::uint64_t offset = static_cast<std::uint64_t>(n - 1) * pieceSize;
        // With a source of 250 bytes and pieces of 100, the three entries get offsets 0, 100, 200
        // and lengths 100, 100, 50. Each offset must lie within the source, or the unsigned
        // subtraction wraps. The descriptor stays -1 until `start`.
        m_state->pieces.push_back({MakePieceName(baseName, n), -1, std::min(pieceSize, sourceSize - offset), offset});
    }
    auto planned = recovery::PlanRecovery(baseName, m_state->pieces, pieceSize, static_cast<std::uint32_t>(wanted));
    if (std::holds_alternative<recovery::PlanRefusal>(planned))
        m_refusal = MessageId::IDS_TOOMANYFORRECOVERY;
    else
        m_state->plan = std::get<recovery::RecoveryPlan>(std::move(planned));
}

DivisionRecovery::~DivisionRecovery() = default;

std::uint64_t DivisionRecovery::bytes() const
{
    if (!m_state->plan)
        return 0;
    const recovery::RecoveryPlan& plan = *m_state->plan;
    // The index's bytes count once for the index file and once more for each volume: 2 volumes
    // make 3 times `indexSize`, plus a lead and a slice for each recovery slice.
    return plan.indexSize * (plan.volumes.size() + 1) + std::uint64_t{plan.recoverySlices} * (recovery::kRecoverySliceLead + plan.sliceSize);
}

void DivisionRecovery::start(const platform::Folder& folder, const platform::File& source, mode_t permissions)
{
    // The pieces are read out of the source itself, by offset, so they share one descriptor, and
    // `source` must stay open until the worker ends.
    for (recovery::ProtectedFile& piece : m_state->pieces)
        piece.fd = source.descriptor();
    // The thread captures the heap state rather than `this`, but `folder` by reference, so the
    // folder must outlive the worker too.
    State* state = m_state.get();
    state->worker = std::jthread([state, &folder, permissions] {
        state->outcome = recovery::MakeRecoveryFiles(folder, state->pieces, *state->plan, permissions,
                                                     platform::AvailableProcessors());
    });
}

DivisionRecovery::Made DivisionRecovery::finish()
{
    Made made;
    // Only after the join may the outcome be read, as the worker writes it without a lock.
    if (m_state->worker.joinable())
        m_state->worker.join();
    recovery::MakingOutcome& outcome = m_state->outcome;
    switch (outcome.status) {
    case recovery::MakingOutcome::Status::Done:
        for (recovery::MadeFile& file : outcome.files)
            made.files.emplace_back(file.name, std::move(file.file));
        break;
    case recovery::MakingOutcome::Status::Interrupted:
        made.failure = MessageId::IDS_INTERRUPTED;
        break;
    case recovery::MakingOutcome::Status::ReadFailed:
        made.failure = MessageId::IDS_PIECEREADERROR;
        made.detail = {outcome.file, outcome.errorCode};
        break;
    case recovery::MakingOutcome::Status::WriteFailed:
        made.failure = MessageId::IDS_DIVIDEERROR;
        made.detail = {outcome.file, outcome.errorCode};
        break;
    }
    return made;
}

} // namespace pelk
