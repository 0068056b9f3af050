/*
 * Copies bytes between two open files, preferring the kernel's copy and falling back to a memory
 * buffer when the kernel refuses or fails. Bytes go through move at once, or through queue, which
 * gathers requests for one pair of files and hands them to transferQueued in larger pieces. A
 * caller that queues must end with flush, since a tail can still be waiting. Both paths share the
 * method, so a refusal met by one turns the other to the buffer as well.
 */
#include "block_transfer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace pelk {
namespace {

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
    // The offset must cover the moved bytes, or the subtraction would wrap. At offset 10000 with
    // 4000 moved, the file is cut back to 6000.
    if (const std::optional<std::uint64_t> at = to.offset(); at && *at >= moved)
        to.cutBackTo(*at - moved);
}

} // namespace

BlockTransfer::Method BlockTransfer::DefaultMethod()
{
    std::optional<Method>& chosen = ChosenMethod();
    // The environment is read at most once, and not at all when SetDefaultMethod came first.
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

BlockTransfer::BlockTransfer(Method method) : m_method(method), m_buffer(std::make_unique<char[]>(kBlockSize)) {}

BlockTransfer::Outcome BlockTransfer::move(platform::File& from, platform::File& to, std::size_t count)
{
    if (m_method == Method::ThroughBuffer)
        return moveThroughBuffer(from, to, count, 0);

    const platform::InKernelCopy copy = to.copyInKernelFrom(from, count);
    switch (copy.stop) {
    case platform::InKernelCopy::Stop::Complete:
        return Outcome::Moved;
    case platform::InKernelCopy::Stop::EndOfSource:
        TakeBack(to, copy.moved);
        return Outcome::ReadFailed;
    case platform::InKernelCopy::Stop::Unsupported:
        m_method = Method::ThroughBuffer;
        break;
    case platform::InKernelCopy::Stop::Failed:
        // Going on through the buffer meets the same fault and tells whether the read or the write failed.
        break;
    }
    // Only the rest goes through the buffer: of 50000 bytes with 20000 moved by the kernel, 30000
    // remain, and a short read takes the 20000 back.
    return moveThroughBuffer(from, to, count - copy.moved, copy.moved);
}

// Moved may mean no more than queued, so a failure can surface in a later call. Both files must
// stay open until flush, because only their addresses are kept.
BlockTransfer::Outcome BlockTransfer::queue(platform::File& from, platform::File& to, std::size_t count)
{
    if (m_queued != 0 && (&from != m_from || &to != m_to || m_method == Method::ThroughBuffer)) {
        if (const Outcome flushed = flush(); flushed != Outcome::Moved)
            return flushed;
    }
    // Tested after the flush, because the flush itself may have switched the method.
    if (m_method == Method::ThroughBuffer)
        return move(from, to, count);

    m_from = &from;
    m_to = &to;
    m_queued += count;
    if (m_queued < kQueueLimit)
        return Outcome::Moved;
    if (!m_toOffset)
        m_toOffset = to.offset();
    std::size_t now = m_queued;
    // Holds back what lies past the last aligned end: at offset 1000 with 10000 queued, 7192 bytes
    // go now, the output ends at 8192 and 2808 stay queued. The remainder can reach 4095, so a
    // smaller kQueueLimit could make this wrap.
    if (m_toOffset)
        now -= static_cast<std::size_t>((*m_toOffset + m_queued) % kOutputAlignment);
    return transferQueued(now);
}

BlockTransfer::Outcome BlockTransfer::flush()
{
    const Outcome outcome = m_queued != 0 ? transferQueued(m_queued) : Outcome::Moved;
    m_from = nullptr;
    m_to = nullptr;
    m_queued = 0;
    m_toOffset.reset();
    return outcome;
}

BlockTransfer::Outcome BlockTransfer::transferQueued(std::size_t count)
{
    platform::File& from = *m_from;
    platform::File& to = *m_to;
    m_queued -= count;
    const auto failed = [this](Outcome outcome) {
        m_queued = 0; // what was queued after the failure is never moved
        m_toOffset.reset();
        return outcome;
    };

    std::size_t moved = 0;
    if (m_method == Method::InKernel) {
        const platform::InKernelCopy copy = to.copyInKernelFrom(from, count);
        moved = copy.moved;
        switch (copy.stop) {
        case platform::InKernelCopy::Stop::Complete:
            if (m_toOffset)
                *m_toOffset += count;
            return Outcome::Moved;
        case platform::InKernelCopy::Stop::EndOfSource:
            TakeBack(to, moved);
            return failed(Outcome::ReadFailed);
        case platform::InKernelCopy::Stop::Unsupported:
            m_method = Method::ThroughBuffer;
            break;
        case platform::InKernelCopy::Stop::Failed:
            break; // the buffer tells whether the read or the write failed
        }
    }
    while (moved < count) {
        const std::size_t block = std::min<std::size_t>(count - moved, kBlockSize);
        // Passing everything moved so far makes a short read in a later block take back the
        // earlier blocks of this transfer too.
        if (const Outcome outcome = moveThroughBuffer(from, to, block, moved); outcome != Outcome::Moved)
            return failed(outcome);
        moved += block;
    }
    if (m_toOffset)
        *m_toOffset += count;
    return Outcome::Moved;
}

BlockTransfer::Outcome BlockTransfer::moveThroughBuffer(platform::File& from, platform::File& to, std::size_t count,
                                                        std::size_t alreadyMoved)
{
    if (from.readFully(m_buffer.get(), count).bytes != count) {
        TakeBack(to, alreadyMoved);
        return Outcome::ReadFailed;
    }
    if (to.writeFully(m_buffer.get(), count).bytes != count)
        return Outcome::WriteFailed;
    return Outcome::Moved;
}

} // namespace pelk
