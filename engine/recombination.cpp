#include "recombination.h"

#include <cerrno>
#include <optional>

#include "block_transfer.h"
#include "division.h"
#include "piece_lookup.h"
#include "platform/file_system.h"
#include "split_path.h"
#include "split_set_files.h"
#include "status_messages.h"

namespace pelk {
namespace {

using platform::FileInfo;

constexpr std::size_t kTargetNameRoom = 254;

// Appends one piece to the target in block passes. Empty on success, otherwise the message that ends the
// run.
std::optional<MessageId> AppendPiece(const std::string& name, platform::File& target, BlockTransfer& transfer,
                                     const DisplaySinks& sinks)
{
    platform::File piece = platform::File::OpenForReading(name);
    const std::optional<std::uint64_t> length = piece.isOpen() ? piece.length() : std::nullopt;
    if (!length)
        return MessageId::IDS_PIECEREADERROR;
    const std::uint64_t fullBlocks = *length / kBlockSize;
    const std::uint64_t rest = *length % kBlockSize;
    sinks.status.showStatus(name);
    sinks.piece.setRange(ProgressBound(fullBlocks));
    sinks.piece.setPosition(0);
    const auto failure = [](BlockTransfer::Outcome outcome) -> std::optional<MessageId> {
        switch (outcome) {
        case BlockTransfer::Outcome::Moved:
            return std::nullopt;
        case BlockTransfer::Outcome::ReadFailed:
            return MessageId::IDS_PIECEREADERROR;
        case BlockTransfer::Outcome::WriteFailed:
            break;
        }
        return MessageId::IDS_DISKSIZEERROR;
    };
    for (std::uint64_t k = 1; k <= fullBlocks; ++k) {
        sinks.piece.setPosition(static_cast<std::int64_t>(k));
        if (auto failed = failure(transfer.queue(piece, target, kBlockSize)))
            return failed;
    }
    if (rest != 0) {
        if (auto failed = failure(transfer.queue(piece, target, rest)))
            return failed;
    }
    return failure(transfer.flush()); // the piece counts as appended only once all its bytes are in
}

} // namespace

void Recombine(const std::string& infoPath, const std::string& targetName, std::int32_t pieceCount,
               const DisplaySinks& sinks)
{
    sinks.status.showStatus({});
    if (infoPath.empty())
        return ShowMessage(sinks.status, MessageId::IDS_NOFILENAME);
    const std::optional<FileInfo> info = platform::LookUpWithoutPrompts(infoPath);
    if (!info)
        return ShowMessage(sinks.status, MessageId::IDS_NOFILE);
    if (info->isDirectory)
        return ShowMessage(sinks.status, MessageId::IDS_ISDIRECTORY);

    const std::string pieceBase = SplitPath(infoPath).name;
    const std::string target = targetName.substr(0, kTargetNameRoom);
    if (pieceCount < 1)
        return ShowMessage(sinks.status, MessageId::IDS_NOPIECES);
    if (target.empty())
        return ShowMessage(sinks.status, MessageId::IDS_NOTARGETNAME);
    if (platform::LookUpEntry(target))
        return ShowMessage(sinks.status, MessageId::IDS_TARGETEXISTS);
    std::string missing;
    const std::optional<FileInfo> lastPiece = LookUpAllPieces(pieceBase, pieceCount, missing);
    if (!lastPiece)
        return ShowMessage(sinks.status, MessageId::IDS_MISSINGPIECE, missing);

    platform::File output = platform::File::CreateExclusively(target);
    if (!output.isOpen()) {
        return ShowMessage(sinks.status, output.errorCode() == EEXIST ? MessageId::IDS_TARGETEXISTS
                                                                      : MessageId::IDS_TARGETCREATEERROR);
    }
    const auto abandon = [&](MessageId id, const std::string& insert) {
        output.close();
        platform::RemoveFile(target);
        ShowMessage(sinks.status, id, insert);
    };

    sinks.total.setRange(ProgressBound(static_cast<std::uint64_t>(pieceCount)));
    sinks.total.setPosition(0);
    sinks.piece.setPosition(0);
    BlockTransfer transfer;
    for (std::int32_t i = 1; i <= pieceCount; ++i) {
        const std::string name = MakePieceName(pieceBase, i);
        if (const std::optional<MessageId> failure = AppendPiece(name, output, transfer, sinks))
            return abandon(*failure, name);
        sinks.total.setPosition(std::int64_t{i} + 1);
    }
    output.setTimes(lastPiece->times); // a target that keeps the system's times is still whole
    if (!output.close())
        return abandon(MessageId::IDS_DISKSIZEERROR, {});
    ShowMessage(sinks.status, MessageId::IDS_FINISHED);
}

} // namespace pelk
