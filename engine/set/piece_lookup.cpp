/*
 * Checks that the pieces of a set are present and agree in size, and gathers the sizes and file
 * details a join needs. Pieces are visited in ascending order and the lookup stops at the first
 * problem, because the rule learns the common size from an earlier piece.
 */
#include "engine/set/piece_lookup.h"

namespace pelk {

std::optional<MessageId> PieceShapeRule::problemOf(std::int32_t n, const std::optional<platform::FileInfo>& piece)
{
    if (!piece || piece->isDirectory)
        return MessageId::IDS_MISSINGPIECE;
    if (!piece->isRegular)
        return MessageId::IDS_PIECENOTREGULAR;
    const bool isLast = n == m_pieceCount;
    if (!isLast && !m_pieceSizeSeen) {
        m_pieceSize = piece->size;
        m_pieceSizeSeen = true;
    }
    // With no earlier size to compare, as in a set of one piece, the last piece only has to be
    // non-empty.
    const bool fits = m_pieceSizeSeen ? FitsSetShape(piece->size, m_pieceSize, isLast, m_layout) : piece->size > 0;
    return fits ? std::nullopt : std::optional(MessageId::IDS_PIECESHAPE);
}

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
    PieceShapeRule shape(pieceCount, layout);
    // A count below 1 skips the loop and returns an empty set with no problem.
    for (std::int32_t n = 1; n <= pieceCount; ++n) {
        std::string name = PieceName(pieceBase, layout, n);
        std::optional<platform::FileInfo> piece = rebuilt ? rebuilt(name) : std::nullopt;
        if (!piece)
            piece = folder.entry(name);
        if (const std::optional<MessageId> wrong = shape.problemOf(n, piece))
            return problem(*wrong, std::move(name));
        if (n == 1) {
            set.first = *piece;
            set.pieceSize = piece->size;
        }
        // Pieces of 100, 100 and 40 bytes that pass the rule leave pieceSize 100, lastSize 40 and
        // totalBytes 240. After a problem the total covers only the pieces before it.
        set.totalBytes += piece->size;
        if (n == pieceCount) {
            set.last = *piece;
            set.lastSize = piece->size;
        }
    }
    return set;
}

} // namespace pelk
