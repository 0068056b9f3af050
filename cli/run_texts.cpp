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

// Messages about the file the command line named, about a piece (the insert), or about the run.
constexpr std::array kWordings{
    Wording{IDS_NOFILENAME, "no file named", "ファイルが指定されていません"},
    Wording{IDS_ISDIRECTORY, "is a directory", "ディレクトリです"},
    Wording{IDS_TOOLARGE, "4 GiB or larger", "4 GiB 以上です"},
    Wording{IDS_SMALLERTHANSIZE, "cannot divide an empty file", "空のファイルは分割できません"},
    Wording{IDS_NOSPACEINFO, "cannot read the free space", "空き容量を取得できません"},
    Wording{IDS_NOTENOUGHSPACE, "not enough free space: %1 needed, %2 free", "空き容量が足りません (必要 %1、空き %2)"},
    Wording{IDS_OPENERROR, "cannot open", "開けません"},
    Wording{IDS_DIVIDEERROR, "cannot write", "書き込めません"},
    Wording{IDS_FINISHED, "finished", "終了"},
    Wording{IDS_TARGETEXISTS, "the joined file exists already", "結合ファイルがすでにあります"},
    Wording{IDS_DISKSIZEERROR, "cannot write the joined file", "結合ファイルを書き込めません"},
    Wording{IDS_ZEROSIZE, "the piece size must be at least 1 byte", "分割サイズは1バイト以上必要です"},
    Wording{IDS_SOURCEINSET, "the file would be overwritten by its own pieces", "分割ファイルが元のファイルを上書きします"},
    Wording{IDS_NAMEBREAKSINFO, "the file name contains a line break", "ファイル名に改行が含まれています"},
    Wording{IDS_NAMEBREAKSBATCH, "the file name cannot be used in a batch file",
            "ファイル名はバッチファイルに使用できません"},
    Wording{IDS_MISSINGPIECE, "piece not found", "分割ファイルがありません"},
    Wording{IDS_NOPIECES, "the info file counts no pieces", "情報ファイルの分割数が 0 です"},
    Wording{IDS_NOTARGETNAME, "the info file names no file", "情報ファイルに結合ファイル名がありません"},
    Wording{IDS_TARGETCREATEERROR, "cannot create the joined file", "結合ファイルを作成できません"},
    Wording{IDS_PIECEREADERROR, "cannot read the piece", "分割ファイルを読み込めません"},
    Wording{IDS_NOTINFOFILE, "neither an info file (.PLK) nor a piece (.000, .001)",
            "情報ファイル (.PLK) でも分割ファイル (.000, .001) でもありません"},
    Wording{IDS_INTERRUPTED, "interrupted", "中断しました"},
    Wording{IDS_SETBUSY, "another run is using these pieces", "ほかの処理がこの分割ファイルを使用中です"},
    Wording{IDS_SOURCECHANGED, "the file changed while it was divided", "分割中にファイルが変更されました"},
    Wording{IDS_PIECENOTREGULAR, "the piece is not a regular file", "分割ファイルが通常のファイルではありません"},
    Wording{IDS_PIECESHAPE, "the piece has the wrong size", "分割ファイルのサイズが不正です"},
    Wording{IDS_NAMETOOLONG, "the file name is too long for its pieces", "ファイル名が長すぎます"},
    Wording{IDS_BADTARGETNAME, "the info file names no usable file", "情報ファイルの結合ファイル名が不正です"},
    Wording{IDS_NOTREGULAR, "not a regular file", "通常のファイルではありません"},
    Wording{IDS_TOOMANYPIECES, "more than 2147483647 pieces", "分割ファイルが2147483647個を超えます"},
    Wording{IDS_FOLDERERROR, "cannot use the folder", "フォルダを使用できません"},
    Wording{IDS_PIECEDAMAGED, "the piece is damaged", "分割ファイルが壊れています"},
    Wording{IDS_JOINEDDAMAGED, "the joined file does not match its checksum", "結合ファイルがチェックサムと一致しません"},
    Wording{IDS_CHECKSUMUNUSABLE, "the checksum file cannot be used (remove it and a join goes on without it)",
            "チェックサムファイルを使用できません (削除すればチェックサムファイルなしで結合します)"},
    Wording{IDS_CHECKSUMLACKS, "the checksum file has no line for the piece",
            "チェックサムファイルにこの分割ファイルの行がありません"},
    Wording{IDS_PIECEOK, "OK", "OK"},
    Wording{IDS_SIZESONLY, "no checksum file: only the sizes were checked",
            "チェックサムファイルなし: サイズのみ確認しました"},
    Wording{IDS_SETWHOLE, "every piece is whole", "すべての分割ファイルが正常です"},
    Wording{IDS_SETDAMAGED, "the set is damaged", "分割ファイルに異常があります"},
    Wording{IDS_SOURCEISSETFILE, "the file has a name its own pieces use", "ファイル名が分割ファイルの名前と重なります"},
    Wording{IDS_CHECKSUMNOTSET, "not a checksum file of these pieces",
            "この分割ファイルのチェックサムファイルではありません"},
    Wording{IDS_FILEINTHEWAY, "a file that is not this run's is in the way: %1",
            "この処理のものではないファイルがあります: %1"},
    Wording{IDS_NOTFIRSTPIECE, "not the first piece: the set begins with %1",
            "最初の分割ファイルではありません (最初は %1)"},
};

std::string Pick(std::string_view english, std::string_view japanese)
{
    return std::string(CurrentLanguage() == Language::Japanese ? japanese : english);
}

} // namespace

std::string RunMessageText(MessageId id, std::string_view insert, NamedFile named, std::uint64_t freeBytes)
{
    if (id == IDS_NOFILE) {
        switch (named) {
        case NamedFile::Source:
            return Pick("no such file", "ファイルがありません");
        case NamedFile::InfoFile:
            return Pick("no such info file", "情報ファイルがありません");
        case NamedFile::Piece:
            break;
        }
        return Pick("no such piece", "分割ファイルがありません");
    }
    const auto wording = std::find_if(kWordings.begin(), kWordings.end(), [&](const Wording& w) { return w.id == id; });
    if (wording == kWordings.end())
        return FormatStatusMessage(id, insert); // a message added to the engine since: its table text
    std::string text = Pick(wording->english, wording->japanese);
    if (id == IDS_NOTENOUGHSPACE) {
        std::uint64_t needed = 0;
        for (const char c : insert)
            needed = needed * 10 + static_cast<unsigned>(c - '0');
        return ReplaceMarker(ReplaceMarker(std::move(text), "%1", HumanSize(needed)), "%2", HumanSize(freeBytes));
    }
    return ReplaceMarker(std::move(text), "%1", insert);
}

bool IsAboutInsertedPiece(MessageId id)
{
    static constexpr std::array kAboutPiece{IDS_MISSINGPIECE,   IDS_MISSINGPIECES,    IDS_PIECEREADERROR,
                                            IDS_PIECENOTREGULAR, IDS_PIECESHAPE,       IDS_PIECEDAMAGED,
                                            IDS_CHECKSUMLACKS,   IDS_CHECKSUMUNUSABLE, IDS_PIECEOK};
    return std::find(kAboutPiece.begin(), kAboutPiece.end(), id) != kAboutPiece.end();
}

bool IsSuccess(MessageId id)
{
    return id == IDS_FINISHED || id == IDS_SETWHOLE || id == IDS_SIZESONLY || id == IDS_FINISHEDREBUILT;
}

std::string PieceVerdictLine(MessageId id, std::string_view piece)
{
    static constexpr std::array kVerdicts{
        Wording{IDS_PIECEOK, "OK", "OK"},
        Wording{IDS_PIECEDAMAGED, "damaged", "壊れています"},
        Wording{IDS_PIECESHAPE, "wrong size", "サイズが不正です"},
        Wording{IDS_MISSINGPIECE, "not found", "ありません"},
        Wording{IDS_MISSINGPIECES, "not found", "ありません"}, // a range of pieces
        Wording{IDS_PIECENOTREGULAR, "not a regular file", "通常のファイルではありません"},
        Wording{IDS_CHECKSUMLACKS, "no line in the checksum file", "チェックサムファイルに行がありません"},
        Wording{IDS_PIECEREADERROR, "cannot be read", "読み込めません"},
    };
    const auto verdict = std::find_if(kVerdicts.begin(), kVerdicts.end(), [&](const Wording& w) { return w.id == id; });
    const std::string text = verdict != kVerdicts.end() ? Pick(verdict->english, verdict->japanese)
                                                         : RunMessageText(id, piece, NamedFile::Piece);
    return std::string(piece) + ": " + text;
}

std::string FreeSpaceLine(std::uint64_t freeBytes)
{
    return Pick("free space: ", "空き容量: ") + HumanSize(freeBytes);
}

} // namespace pelk::cli
