#include "block_transfer.h"

#include <cstdlib>
#include <cstring>
#include <optional>

#include "division.h"

namespace pelk {
namespace {

std::optional<BlockTransfer::Method>& ChosenMethod()
{
    static std::optional<BlockTransfer::Method> chosen;
    return chosen;
}

// Undoes the `moved` bytes a block already put into `to` before its source fell short.
void TakeBack(platform::File& to, std::size_t moved)
{
    if (moved == 0)
        return;
    if (const std::optional<std::uint64_t> at = to.offset(); at && *at >= moved)
        to.cutBackTo(*at - moved);
}

} // namespace

BlockTransfer::Method BlockTransfer::DefaultMethod()
{
    std::optional<Method>& chosen = ChosenMethod();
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

BlockTransfer::BlockTransfer(Method method)
    : m_method(method)
    , m_buffer(std::make_unique<char[]>(kBlockSize))
{
}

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
    return moveThroughBuffer(from, to, count - copy.moved, copy.moved);
}

BlockTransfer::Outcome BlockTransfer::moveThroughBuffer(platform::File& from, platform::File& to,
                                                        std::size_t count, std::size_t alreadyMoved)
{
    if (from.readFully(m_buffer.get(), count) != count) {
        TakeBack(to, alreadyMoved);
        return Outcome::ReadFailed;
    }
    if (to.writeFully(m_buffer.get(), count) != count)
        return Outcome::WriteFailed;
    return Outcome::Moved;
}

} // namespace pelk
