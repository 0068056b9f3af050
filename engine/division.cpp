#include "division.h"

#include <algorithm>

#include "block_transfer.h"
#include "platform/file_system.h"
#include "source_guard.h"
#include "split_path.h"
#include "split_set_files.h"
#include "status_messages.h"

namespace pelk {
namespace {

using platform::FileInfo;

void Show(const DisplaySinks& sinks, MessageId id)
{
    ShowMessage(sinks.status, id);
}

void Show(const DisplaySinks& sinks, MessageId id, std::uint64_t insert)
{
    ShowMessage(sinks.status, id, std::to_string(insert));
}

bool Abandon(platform::File& piece, const std::string& name)
{
    piece.close();
    platform::RemoveFile(name);
    return false;
}

// Writes one piece of `length` bytes from the source in block passes; false (with the piece removed) when
// a read or write fell short.
bool WritePiece(platform::File& source, const std::string& name, platform::File& piece, std::uint32_t length,
                const platform::FileTimes& times, BlockTransfer& transfer, const DisplaySinks& sinks)
{
    const std::uint32_t fullBlocks = length / kBlockSize;
    sinks.piece.setRange(ProgressBound(fullBlocks));
    for (std::uint32_t pass = 0; pass <= fullBlocks; ++pass) {
        sinks.piece.setPosition(pass);
        const std::uint32_t rest = length - kBlockSize * pass;
        const std::uint32_t count = std::min(rest, kBlockSize);
        if (count > 0 && transfer.queue(source, piece, count) != BlockTransfer::Outcome::Moved)
            return Abandon(piece, name);
    }
    if (transfer.flush() != BlockTransfer::Outcome::Moved)
        return Abandon(piece, name);
    piece.setTimes(times); // a piece that keeps the system's times is still a sound piece
    if (!piece.close()) {
        platform::RemoveFile(name);
        return false;
    }
    return true;
}

} // namespace

void Divide(const std::string& sourcePath, const std::string& baseName, std::uint32_t pieceSize, bool makeBatch,
            const DisplaySinks& sinks)
{
    sinks.status.showStatus({});
    if (sourcePath.empty())
        return Show(sinks, MessageId::IDS_NOFILENAME);

    const std::optional<FileInfo> found = platform::LookUpWithoutPrompts(sourcePath);
    if (!found)
        return Show(sinks, MessageId::IDS_NOFILE);
    if (found->isDirectory)
        return Show(sinks, MessageId::IDS_ISDIRECTORY);
    const FileInfo& source = *found;
    if ((source.size >> 32) != 0)
        return Show(sinks, MessageId::IDS_TOOLARGE);
    const auto sourceSize = static_cast<std::uint32_t>(source.size);
    if (pieceSize == 0)
        return Show(sinks, MessageId::IDS_ZEROSIZE);
    if (sourceSize < pieceSize)
        return Show(sinks, MessageId::IDS_SMALLERTHANSIZE, sourceSize);

    const std::string sourceName = SplitPath(sourcePath).nameWithExtension();
    if (BreaksInfoFile(sourceName))
        return Show(sinks, MessageId::IDS_NAMEBREAKSINFO);
    if (makeBatch && (BreaksJoinBatch(sourceName) || BreaksJoinBatch(baseName)))
        return Show(sinks, MessageId::IDS_NAMEBREAKSBATCH);
    const std::int64_t pieceCount = (std::int64_t{sourceSize} + pieceSize - 1) / pieceSize;
    if (SplitSetWouldOverwrite(source, sourcePath, baseName, pieceCount, makeBatch))
        return Show(sinks, MessageId::IDS_SOURCEINSET);

    const std::optional<std::uint64_t> freeBytes = platform::TotalFreeBytesOfCurrentVolume();
    if (!freeBytes)
        return Show(sinks, MessageId::IDS_NOSPACEINFO);
    Show(sinks, MessageId::IDS_DRIVESPACE, *freeBytes);
    if (*freeBytes < sourceSize)
        return Show(sinks, MessageId::IDS_NOTENOUGHSPACE, sourceSize);

    platform::File input = platform::File::OpenForReading(sourcePath);
    if (!input.isOpen())
        return Show(sinks, MessageId::IDS_OPENERROR);

    sinks.total.setRange(ProgressBound(std::uint64_t{sourceSize} / pieceSize + 1));
    sinks.total.setPosition(0);
    BlockTransfer transfer;
    std::int64_t n = 1;
    for (std::uint32_t done = 0; done < sourceSize; ++n) {
        const std::string name = MakePieceName(baseName, n);
        platform::File piece = platform::File::CreateOrReplace(name);
        if (!piece.isOpen())
            return Show(sinks, MessageId::IDS_DIVIDEERROR);
        const std::uint32_t length = std::min(pieceSize, sourceSize - done);
        sinks.status.showStatus(name);
        if (!WritePiece(input, name, piece, length, source.times, transfer, sinks))
            return Show(sinks, MessageId::IDS_DIVIDEERROR);
        done += length;
        sinks.total.setPosition(n + 1);
    }
    input.close();

    const auto written = static_cast<std::int32_t>(n - 1);
    if (!WriteInfoFile(baseName, sourcePath, written))
        return Show(sinks, MessageId::IDS_DIVIDEERROR);
    if (makeBatch && !WriteJoinBatch(baseName, sourcePath, written))
        return Show(sinks, MessageId::IDS_DIVIDEERROR);
    Show(sinks, MessageId::IDS_FINISHED);
}

} // namespace pelk
