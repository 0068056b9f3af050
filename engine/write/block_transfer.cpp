/*
 * Moves bytes between two open files, at once through move() or gathered by queue() into larger
 * transfers that flush() finishes. Both paths end in transfer(), which runs the copier and turns
 * its stop reason into an Outcome. The queue holds no bytes, just two file pointers and a count,
 * so a piece must be flushed before its files close.
 */
#include "engine/write/block_transfer.h"

#include <cstdlib>
#include <cstring>

namespace pelk {
namespace {

using platform::CopyOutcome;

// Transfers from a queue end the output on a multiple of this (the page size of common systems), so the
// page cache of the output is filled in whole pages.
constexpr std::uint64_t kOutputAlignment = 4096;

std::optional<BlockTransfer::Method>& ChosenMethod()
{
    static std::optional<BlockTransfer::Method> chosen;
    return chosen;
}

// Undoes the `moved` bytes a transfer already put into `to` before its source fell short.
void TakeBack(platform::File& to, std::size_t moved)
{
    if (moved == 0)
        return;
    // The comparison keeps the unsigned subtraction from wrapping.
    if (const std::optional<std::uint64_t> at = to.offset(); at && *at >= moved)
        to.cutBackTo(*at - moved);
}

} // namespace

BlockTransfer::Method BlockTransfer::DefaultMethod()
{
    std::optional<Method>& chosen = ChosenMethod();
    // Once a value is held, from here or from SetDefaultMethod, the environment is not read again.
    if (!chosen) {
        const char* setting = std::getenv("PELK_COPY");
        chosen = setting && std::strcmp(setting, "readwrite") == 0 ? Method::ThroughBuffer : Method::InKernel;
    }
    return *chosen;
}

void BlockTransfer::SetDefaultMethod(Method method)
{
    ChosenMethod() = method;
}

BlockTransfer::BlockTransfer(Method method) : m_copier(method, kBlockSize) {}

BlockTransfer::Outcome BlockTransfer::move(platform::File& from, platform::File& to, std::size_t count)
{
    return transfer(from, to, count);
}

BlockTransfer::Outcome BlockTransfer::queue(platform::File& from, platform::File& to, std::size_t count)
{
    // Bytes queued for other files, or left over when the copier fell back to its buffer, go out
    // first so the output keeps its order.
    if (m_queued != 0 && (&from != m_from || &to != m_to || method() == Method::ThroughBuffer)) {
        if (const Outcome flushed = flush(); !flushed.moved())
            return flushed;
    }
    if (method() == Method::ThroughBuffer)
        return move(from, to, count);

    m_from = &from;
    m_to = &to;
    m_queued += count;
    if (m_queued < kQueueLimit)
        return {};
    if (!m_toOffset)
        m_toOffset = to.offset();
    // Leaves the bytes past the last page boundary queued: at offset 0 with 1,080,000 queued, the
    // remainder is 2,752, so 1,077,248 go now. The remainder is below 4,096, so it cannot exceed a
    // queue at its limit.
    std::size_t now = m_queued;
    if (m_toOffset)
        now -= static_cast<std::size_t>((*m_toOffset + m_queued) % kOutputAlignment);
    return transferQueued(now);
}

BlockTransfer::Outcome BlockTransfer::flush()
{
    const Outcome outcome = m_queued != 0 ? transferQueued(m_queued) : Outcome{};
    m_from = nullptr;
    m_to = nullptr;
    m_queued = 0;
    // The next queue may fill another file, so the offset is asked for again.
    m_toOffset.reset();
    return outcome;
}

BlockTransfer::Outcome BlockTransfer::transferQueued(std::size_t count)
{
    m_queued -= count;
    const Outcome outcome = transfer(*m_from, *m_to, count);
    if (!outcome.moved()) {
        m_queued = 0; // what was queued after the failure is never moved
        m_toOffset.reset();
    } else if (m_toOffset) {
        *m_toOffset += count;
    }
    return outcome;
}

BlockTransfer::Outcome BlockTransfer::transfer(platform::File& from, platform::File& to, std::size_t count)
{
    const CopyOutcome copied = m_copier.copy(from, to, count);
    switch (copied.stop) {
    case CopyOutcome::Stop::Complete:
        return {};
    case CopyOutcome::Stop::SourceEnded:
    case CopyOutcome::Stop::ReadFailed:
        TakeBack(to, copied.moved);
        return {Outcome::Kind::ReadFailed, copied.error};
    case CopyOutcome::Stop::WriteFailed:
        break;
    }
    return {Outcome::Kind::WriteFailed, copied.error};
}

} // namespace pelk
