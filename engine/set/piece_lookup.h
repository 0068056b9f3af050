#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/file_system.h"
#include "platform/folder.h"
#include "engine/set/set_layout.h"
#include "engine/messages/status_messages.h"

namespace pelk {

// The shape a set's pieces must have, applied to pieces met in ascending order (some may be missing): the
// first piece met that is not the last gives the size every piece but the last has (FitsSetShape).
class PieceShapeRule {
public:
    PieceShapeRule(std::int32_t pieceCount, const SetLayout& layout) : m_pieceCount(pieceCount), m_layout(layout) {}

    // What is wrong with piece n as its folder shows it: IDS_MISSINGPIECE for no entry or a directory,
    // IDS_PIECENOTREGULAR for anything but a regular file, IDS_PIECESHAPE for a size that breaks the shape;
    // empty when it fits.
    std::optional<MessageId> problemOf(std::int32_t n, const std::optional<platform::FileInfo>& piece);

private:
    std::int32_t m_pieceCount;
    SetLayout m_layout;
    // The first piece's size once one was seen. Two fields, not an optional: mingw-w64's GCC warns that an
    // optional's value may be read uninitialized here.
    std::uint64_t m_pieceSize = 0;
    bool m_pieceSizeSeen = false;
};

// What looking the pieces of a set up found before anything is created.
struct PieceSet {
    std::optional<MessageId> problem; // empty when every piece is there in the set's shape
    std::string problemPiece;         // the first piece that is missing or breaks the shape
    std::uint64_t pieceSize = 0;      // the first piece's size, which every piece but the last has
    std::uint64_t lastSize = 0;
    std::uint64_t totalBytes = 0;
    platform::FileInfo first; // the first piece, whose permission bits the joined file gets
    platform::FileInfo last;  // the last piece, whose times the joined file gets
};

// Looks pieces 1 .. pieceCount of `pieceBase` (named after `layout`) up in `folder`, symbolic links not
// followed, each judged by PieceShapeRule (a link, a FIFO or a device is not a regular file; a set of
// another shape is damaged: no division writes one). `rebuilt`, when given, answers first for
// a piece that a join has rebuilt elsewhere (empty: look it up).
PieceSet LookUpAllPieces(const platform::Folder& folder, const std::string& pieceBase, std::int32_t pieceCount,
                         const SetLayout& layout = {},
                         const std::function<std::optional<platform::FileInfo>(const std::string&)>& rebuilt = {});

// The size piece `n` of a set with that shape has.
constexpr std::uint64_t ExpectedPieceSize(const PieceSet& set, std::int64_t n, std::int64_t pieceCount)
{
    return n == pieceCount ? set.lastSize : set.pieceSize;
}

} // namespace pelk
