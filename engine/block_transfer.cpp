#include "block_transfer.h"

#include "division.h"

namespace pelk {

BlockTransfer::BlockTransfer()
    : m_buffer(std::make_unique<char[]>(kBlockSize))
{
}

BlockTransfer::Outcome BlockTransfer::move(platform::File& from, platform::File& to, std::size_t count)
{
    if (from.readFully(m_buffer.get(), count) != count)
        return Outcome::ReadFailed;
    if (to.writeFully(m_buffer.get(), count) != count)
        return Outcome::WriteFailed;
    return Outcome::Moved;
}

} // namespace pelk
