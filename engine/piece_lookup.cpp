/*
 * Walks pieces 1 to pieceCount in order, checks that each is a regular file of a fitting size, and
 * stops at the first that is not, returning that piece's name with the matching message.
 */
#include "piece_lookup.h"

namespace pelk {

PieceSet LookUpAllPieces(const platform::Folder& folder, const std::string& pieceBase, std::int32_t pieceCount,
                         const SetLayout& layout,
                         const std::function<std::optional<platform::FileInfo>(const std::string&)>& rebuilt)
{
    PieceSet set;
    const auto problem = [&](MessageId id, std::string name) {
        set.problem = id;
        set.problemPiece = std::move(name);
        return set;
    };
    for (std::int32_t n = 1; n <= pieceCount; ++n) {
        std::string name = PieceName(pieceBase, layout, n);
        // An answer from rebuilt wins over the folder's own entry.
        std::optional<platform::FileInfo> piece = rebuilt ? rebuilt(name) : std::nullopt;
        if (!piece)
            piece = folder.entry(name);
        if (!piece || piece->isDirectory)
            return problem(MessageId::IDS_MISSINGPIECE, std::move(name));
        if (!piece->isRegular)
            return problem(MessageId::IDS_PIECENOTREGULAR, std::move(name));
        // Must come before the shape check, which measures piece 1 too against this size.
        if (n == 1) {
            set.first = *piece;
            set.pieceSize = piece->size;
        }
        const bool isLast = n == pieceCount;
        if (!FitsSetShape(piece->size, set.pieceSize, isLast, layout))
            return problem(MessageId::IDS_PIECESHAPE, std::move(name));
        // Accepted sizes of 100, 100 and 40 add up to 240 here.
        set.totalBytes += piece->size;
        if (isLast) {
            set.last = *piece;
            set.lastSize = piece->size;
        }
    }
    return set;
}

} // namespace pelk
