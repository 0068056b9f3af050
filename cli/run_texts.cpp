/*
 * Words the engine's message ids for the terminal and sorts them into outcomes and per-piece
 * verdicts. RunMessageText loads a message in the current language and fills its markers;
 * PieceVerdictLine puts a shorter wording after the piece's name and falls back on RunMessageText.
 * StatusPrinter asks IsAboutInsertedPiece and IsSuccess which of the two to call and whether to
 * print an outcome.
 */
#include "run_texts.h"

#include <algorithm>
#include <array>

#include "engine/messages/display_text.h"
#include "human_size.h"

namespace pelk::cli {
namespace {

struct Wording {
    MessageId id;
    std::string_view english;
    std::string_view japanese;
};

using enum MessageId;

std::string Pick(std::string_view english, std::string_view japanese)
{
    return std::string(CurrentLanguage() == Language::Japanese ? japanese : english);
}

} // namespace

std::string RunMessageText(MessageId id, std::string_view insert, NamedFile named, std::uint64_t freeBytes)
{
    // The table words a missing source; a missing info file or piece says which it is.
    if (id == IDS_NOFILE && named == NamedFile::InfoFile)
        return Pick("no such info file", "情報ファイルがありません");
    if (id == IDS_NOFILE && named == NamedFile::Piece)
        return Pick("no such piece", "分割ファイルがありません");
    std::string text = LoadCommandLineMessage(id, CurrentLanguage());
    if (id == IDS_NOTENOUGHSPACE) {
        // Rounded up, so that the space shown as needed is not below what the message's number
        // asks for.
        const std::string needed = HumanSize(InsertedNumber(insert), Rounding::Up);
        return ReplaceMarker(ReplaceMarker(std::move(text), "%1", needed), "%2", HumanSize(freeBytes));
    }
    return ReplaceMarker(std::move(text), "%1", insert);
}

// Builds the number digit by digit: "120" goes 1, 12, 120, and an empty insert gives 0. The insert
// must hold decimal digits only, since each character is taken as its distance from '0', and a
// value past 64 bits wraps.
std::uint64_t InsertedNumber(std::string_view insert)
{
    std::uint64_t number = 0;
    for (const char c : insert)
        number = number * 10 + static_cast<unsigned>(c - '0');
    return number;
}

bool IsAboutInsertedPiece(MessageId id)
{
    // StatusPrinter prints the ids listed here as "NAME: verdict" lines; one left out is printed
    // as its plain message.
    static constexpr std::array kAboutPiece{IDS_MISSINGPIECE,   IDS_MISSINGPIECES,    IDS_PIECEREADERROR,
                                            IDS_PIECENOTREGULAR, IDS_PIECESHAPE,       IDS_PIECEDAMAGED,
                                            IDS_CHECKSUMLACKS,   IDS_CHECKSUMUNUSABLE, IDS_PIECEOK,
                                            IDS_PIECESIZEOK,     IDS_PIECESLICESOK};
    return std::find(kAboutPiece.begin(), kAboutPiece.end(), id) != kAboutPiece.end();
}

bool IsSuccess(MessageId id)
{
    return id == IDS_FINISHED || id == IDS_SETWHOLE || id == IDS_SIZESONLY || id == IDS_FINISHEDREBUILT;
}

std::string PieceVerdictLine(MessageId id, std::string_view piece)
{
    static constexpr std::array kVerdicts{
        Wording{IDS_PIECEDAMAGED, "damaged", "壊れています"},
        Wording{IDS_PIECESHAPE, "wrong size", "サイズが不正です"},
        Wording{IDS_MISSINGPIECE, "not found", "ありません"},
        Wording{IDS_MISSINGPIECES, "not found", "ありません"}, // a range of pieces
        Wording{IDS_PIECENOTREGULAR, "not a regular file", "通常のファイルではありません"},
        Wording{IDS_CHECKSUMLACKS, "no line in the checksum file", "チェックサムファイルに行がありません"},
        Wording{IDS_PIECEREADERROR, "cannot be read", "読み込めません"},
    };
    const auto verdict = std::find_if(kVerdicts.begin(), kVerdicts.end(), [&](const Wording& w) { return w.id == id; });
    // Ids without a row, such as IDS_PIECEOK, take the engine's table wording.
    const std::string text = verdict != kVerdicts.end() ? Pick(verdict->english, verdict->japanese)
                                                         : RunMessageText(id, piece, NamedFile::Piece);
    return std::string(piece) + ": " + text;
}

std::string FreeSpaceLine(std::uint64_t freeBytes)
{
    return Pick("free space: ", "空き容量: ") + HumanSize(freeBytes);
}

} // namespace pelk::cli
