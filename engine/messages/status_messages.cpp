/*
 * Keeps the wording of the status messages and delivers it to a run's status line. TextsOf maps an
 * id to its texts, the loaders pick front end and language, and FormatStatusMessage puts the
 * insert in. ShowMessage takes that path for a plain StatusSink, but hands a MessageSink the bare
 * id and insert to word for itself. Nothing is cached or changed between calls, and inserts are
 * not escaped on the way.
 */
#include "engine/messages/status_messages.h"

#include "engine/messages/display_text.h"

namespace pelk {
namespace {

// The views point at string literals, which live as long as the program; a text built at run time
// would dangle once TextsOf returned. English comes first, and since both members have the same
// type the compiler does not notice a swapped pair.
struct Wording {
    std::string_view english;
    std::string_view japanese;
};

// A message's texts: the window's, and pelk-cli's where the command line's conventions word it otherwise
// (its failure line names the file the message is about, so the text does not). Both front ends read this
// one table, so no message exists in one and not in the other.
struct MessageTexts {
    Wording window;
    // Counts as empty only when both languages are; see LoadCommandLineMessage.
    Wording commandLine{}; // empty: pelk-cli shows the window's text
};

// The texts of message `id`; every id has a case, so a new id without its texts is a -Wswitch warning.
MessageTexts TextsOf(MessageId id)
{
    using enum MessageId;
    // Has no default label on purpose of that warning: adding one would silence it for a forgotten
    // id.
    switch (id) {
    case IDS_NOFILENAME:
        return {{"file not specified", "ファイル名不明"},
                {"no file named", "ファイルが指定されていません"}};
    case IDS_NOFILE:
        return {{"no such file existing", "ファイルなし"},
                {"no such file", "ファイルがありません"}};
    case IDS_ISDIRECTORY:
        return {{"You cannot specify a directory.", "ディレクトリは指定できません"},
                {"is a directory", "ディレクトリです"}};
    case IDS_TOOLARGE:
        return {{"Error:over divide file size", "分割ファイルサイズ容量オーバー"},
                {"4 GiB or larger", "4 GiB 以上です"}};
    // The marker stands in the window's text alone, so an insert given with this id does not
    // appear in the command line's.
    case IDS_SMALLERTHANSIZE:
        return {{"%1 smaller than dividing size", "ファイルサイズ %1 分割サイズ以下"},
                {"cannot divide an empty file", "空のファイルは分割できません"}};
    case IDS_NOSPACEINFO:
        return {{"cannot refer drive space", "ドライブ容量参照不可"},
                {"cannot read the free space", "空き容量を取得できません"}};
    case IDS_DRIVESPACE:
        return {{"drive space %1", "ドライブ容量 %1"}};
    // %2 occurs only in the command line's text. FormatStatusMessage fills just %1, in the
    // window's text, so whoever takes the other text from LoadCommandLineMessage has both markers
    // to fill.
    case IDS_NOTENOUGHSPACE:
        return {{"not enough drive space (%1 byte necessary)", "ドライブ容量不足 必要容量 %1"},
                {"not enough free space: %1 needed, %2 free", "空き容量が足りません (必要 %1、空き %2)"}};
    case IDS_OPENERROR:
        return {{"file open error", "ファイルオープンエラー"},
                {"cannot open", "開けません"}};
    case IDS_DIVIDEERROR:
        return {{"failed to divide file", "分割ファイル作成エラー"},
                {"cannot write", "書き込めません"}};
    case IDS_FINISHED:
        return {{"finished", "終了"}};
    case IDS_TARGETEXISTS:
        return {{"recombined file exists already", "結合ファイル存在"},
                {"the joined file exists already", "結合ファイルがすでにあります"}};
    // The stream join ends with this id too, when a write to its descriptor fails. The output's
    // name it passes has no marker here, so a plain status line does not show it; FailureDetail
    // carries it.
    case IDS_DISKSIZEERROR:
        return {{"Error:disk size", "ディスク容量エラー"},
                {"cannot write the joined file", "結合ファイルを書き込めません"}};
    case IDS_ZEROSIZE:
        return {{"dividing size must be at least 1 byte", "分割サイズは1バイト以上必要"},
                {"the piece size must be at least 1 byte", "分割サイズは1バイト以上必要です"}};
    case IDS_SOURCEINSET:
        return {{"the file would be overwritten by its own pieces", "分割ファイルが元のファイルを上書きします"}};
    case IDS_NAMEBREAKSINFO:
        return {{"file name contains a line break", "ファイル名に改行が含まれています"},
                {"the file name contains a line break", "ファイル名に改行が含まれています"}};
    // The doubled backslash in the Japanese literal is one character in the text. It is doubled on
    // screen only if the text later goes through EscapedForDisplay.
    case IDS_NAMEHOLDSBACKSLASH:
        return {{"the file name holds a backslash, which a set's names read as a folder separator: rename it",
                 "ファイル名に \\ が含まれています (分割ファイルの名前ではフォルダの区切りになります)。名前を変えてください"}};
    case IDS_OTHERFILESSET:
        return {{"the set of another file (%1) is there: not replaced", "別のファイル (%1) の分割ファイルがあります。置き換えません"},
                {"holds the set of another file, %1 (--replace replaces it)",
                 "別のファイル %1 の分割セットです (--replace で置き換えます)"}};
    case IDS_NAMEBREAKSBATCH:
        return {{"file name cannot be used in a batch file", "ファイル名はバッチファイルに使用できません"},
                {"the file name cannot be used in a batch file", "ファイル名はバッチファイルに使用できません"}};
    case IDS_MISSINGPIECE:
        return {{"piece %1 not found", "分割ファイル %1 なし"},
                {"piece not found", "分割ファイルがありません"}};
    // The stream join checks for a count below 1 before it opens the pieces' folder, so this
    // message needs no lock.
    case IDS_NOPIECES:
        return {{"no pieces to recombine", "結合する分割ファイルなし"},
                {"the info file counts no pieces", "情報ファイルの分割数が 0 です"}};
    case IDS_NOTARGETNAME:
        return {{"recombined file name not specified", "結合ファイル名不明"},
                {"the info file names no file", "情報ファイルに結合ファイル名がありません"}};
    case IDS_TARGETCREATEERROR:
        return {{"cannot create recombined file", "結合ファイル作成エラー"},
                {"cannot create the joined file", "結合ファイルを作成できません"}};
    // Covers a piece that cannot be opened as well as one that yields fewer bytes than were asked
    // for; in the second case the errno beside it may be 0.
    case IDS_PIECEREADERROR:
        return {{"failed to read %1", "%1 読み込みエラー"},
                {"cannot read the piece", "分割ファイルを読み込めません"}};
    case IDS_NOTINFOFILE:
        return {{"not an info file (.PLK)", "情報ファイル(.PLK)ではありません"},
                {"neither an info file (.PLK) nor a piece (.000, .001)",
                 "情報ファイル (.PLK) でも分割ファイル (.000, .001) でもありません"}};
    // The stream join reaches this in two ways: a signal noticed before a block is read, or a
    // write that ended with EINTR.
    case IDS_INTERRUPTED:
        return {{"interrupted", "中断しました"}};
    case IDS_SETBUSY:
        return {{"another run is using these pieces", "ほかの処理がこの分割ファイルを使用中です"}};
    case IDS_SOURCECHANGED:
        return {{"the file changed while it was divided", "分割中にファイルが変更されました"}};
    case IDS_PIECENOTREGULAR:
        return {{"piece %1 is not a regular file", "分割ファイル %1 は通常のファイルではありません"},
                {"the piece is not a regular file", "分割ファイルが通常のファイルではありません"}};
    case IDS_PIECESHAPE:
        return {{"piece %1 has the wrong size", "分割ファイル %1 のサイズが不正です"},
                {"the piece has the wrong size", "分割ファイルのサイズが不正です"}};
    case IDS_NAMETOOLONG:
        return {{"file name is too long for its pieces", "ファイル名が長すぎます"},
                {"the file name is too long for its pieces", "ファイル名が長すぎます"}};
    case IDS_BADTARGETNAME:
        return {{"the info file names no usable file", "情報ファイルの結合ファイル名が不正です"}};
    case IDS_NOTREGULAR:
        return {{"not a regular file", "通常のファイルではありません"}};
    case IDS_TOOMANYPIECES:
        return {{"more than 2147483647 pieces", "分割ファイルが2147483647個を超えます"}};
    case IDS_FOLDERERROR:
        return {{"cannot use the folder", "フォルダを使用できません"}};
    case IDS_PIECEDAMAGED:
        return {{"piece %1 is damaged", "分割ファイル %1 が壊れています"},
                {"the piece is damaged", "分割ファイルが壊れています"}};
    case IDS_JOINEDDAMAGED:
        return {{"the joined file does not match its checksum", "結合ファイルがチェックサムと一致しません"}};
    // The insert is the place SetChecksumLines reports as faulty, and only the window's text shows
    // it.
    case IDS_CHECKSUMUNUSABLE:
        return {{"checksum file %1 cannot be used; remove it and a join goes on without it",
                 "チェックサムファイル %1 を使用できません。削除すればチェックサムファイルなしで結合します"},
                {"the checksum file cannot be used (remove it and a join goes on without it)",
                 "チェックサムファイルを使用できません (削除すればチェックサムファイルなしで結合します)"}};
    case IDS_CHECKSUMLACKS:
        return {{"the checksum file has no line for %1", "チェックサムファイルに %1 の行がありません"},
                {"the checksum file has no line for the piece", "チェックサムファイルにこの分割ファイルの行がありません"}};
    case IDS_PIECEOK:
        return {{"%1: checksum OK", "%1: チェックサム OK"},
                {"checksum OK", "チェックサム OK"}};
    case IDS_PIECESIZEOK:
        return {{"%1: size OK", "%1: サイズ OK"},
                {"size OK", "サイズ OK"}};
    case IDS_PIECESLICESOK:
        return {{"%1: slices OK", "%1: スライス OK"},
                {"slices OK", "スライス OK"}};
    // A warning, not an ending: the stream join shows it and goes on to send the pieces. Adjacent
    // literals join, so only the comma parts the languages. Without it the code would still
    // compile, with the Japanese appended to the English and the Japanese text empty.
    case IDS_SETENDUNCHECKED:
        return {{"no info file and no checksum file: the set's end cannot be checked, a piece missing after %1 "
                 "would not be noticed",
                 "情報ファイルもチェックサムファイルもないため分割ファイルの終わりを確認できません: %1 "
                 "より後の分割ファイルが欠けていても分かりません"}};
    case IDS_SIZESONLY:
        return {{"no checksum file: only the sizes were checked", "チェックサムファイルなし: サイズのみ確認しました"}};
    case IDS_SETWHOLE:
        return {{"every piece is whole", "すべての分割ファイルが正常です"}};
    case IDS_SETDAMAGED:
        return {{"the set is damaged", "分割ファイルに異常があります"}};
    case IDS_SOURCEISSETFILE:
        return {{"the file has a name its own pieces use", "ファイル名が分割ファイルの名前と重なります"}};
    case IDS_CHECKSUMNOTSET:
        return {{"%1 is not a checksum file of these pieces", "%1 はこの分割ファイルのチェックサムファイルではありません"},
                {"not a checksum file of these pieces", "この分割ファイルのチェックサムファイルではありません"}};
    case IDS_NOTFIRSTPIECE:
        return {{"the first piece is %1", "最初の分割ファイルは %1 です"},
                {"not the first piece: the set begins with %1", "最初の分割ファイルではありません (最初は %1)"}};
    case IDS_MISSINGPIECES:
        return {{"pieces %1 not found", "分割ファイル %1 がありません"}};
    case IDS_MOREMISSING:
        return {{"%1 more pieces not found", "ほかに分割ファイル %1 個なし"}};
    case IDS_RECOVERYSLICES:
        return {{"recovery slices in the recovery files: %1", "リカバリファイルのリカバリスライス: %1 個"}};
    case IDS_SLICESWHOLE:
        return {{"every slice matches the recovery files", "すべてのスライスがリカバリファイルと一致します"}};
    case IDS_CANREBUILD:
        return {{"missing or damaged slices: %1, all can be rebuilt", "欠けたか壊れたスライス: %1 個 (すべて復元できます)"}};
    case IDS_CANNOTREBUILD:
        return {{"cannot rebuild: recovery slices still needed: %1", "復元できません: 不足するリカバリスライス %1 個"}};
    case IDS_PIECESREBUILT:
        return {{"pieces rebuilt: %1", "復元した分割ファイル: %1 個"}};
    case IDS_RECOVERYUNUSABLE:
        return {{"the recovery files cannot be used", "リカバリファイルを使用できません"}};
    case IDS_NOTPROTECTED:
        return {{"piece %1 is not in the recovery files", "分割ファイル %1 はリカバリファイルにありません"}};
    case IDS_TOOMANYFORRECOVERY:
        return {{"too many pieces for recovery files", "分割ファイルが多すぎてリカバリファイルを作れません"}};
    case IDS_RECOVERYBEYONDSET:
        return {{"the set has only %1 pieces", "分割ファイルは %1 個しかありません"}};
    case IDS_NORECOVERY:
        return {{"recovery file %1 not found", "リカバリファイル %1 なし"}};
    case IDS_REBUILDFAILED:
        return {{"piece %1 could not be rebuilt", "分割ファイル %1 を復元できません"}};
    case IDS_TOOMUCHLOST:
        return {{"too many slices lost to rebuild at once: %1", "一度に復元するには失われたスライスが多すぎます: %1 個"}};
    case IDS_NODIGESTLIBRARY:
        return {{"recovery files need the libcrypto library (libcrypto.so.3), which cannot be loaded",
                 "リカバリファイルには libcrypto ライブラリ (libcrypto.so.3) が必要ですが、読み込めません"}};
    // Ends a stream join whose checksum file is present but whose algorithm is unavailable, before
    // any piece is sent; the join does not fall back to going unchecked.
    case IDS_NOSHA256LIBRARY:
        return {{"checksums need the libcrypto library (libcrypto.so.3), which cannot be loaded",
                 "チェックサムには libcrypto ライブラリ (libcrypto.so.3) が必要ですが、読み込めません"}};
    case IDS_FILEINTHEWAY:
        return {{"a file that is not this run's is in the way: %1", "この処理のものではないファイルがあります: %1"}};
    case IDS_PIECEBEYONDCOUNT:
        return {{"piece %1 lies beyond the count the info file gives", "分割ファイル %1 は情報ファイルの分割数を超えています"}};
    case IDS_RECOVERYNOTSET:
        return {{"the recovery files were not made for these pieces", "リカバリファイルはこの分割ファイルのものではありません"}};
    case IDS_RECOVERYCONTRADICTS:
        return {{"the recovery files call %1 damaged, its checksum line whole: the checksum file is trusted",
                 "リカバリファイルは %1 が壊れているとしますが、チェックサムは正常です: チェックサムを信頼します"}};
    case IDS_INFOREBUILT:
        return {{"the info file %1 is lost or damaged: the one the recovery files rebuild is used",
                 "情報ファイル %1 が見つからないか壊れています: リカバリファイルから復元したものを使います"}};
    case IDS_STANDIN:
        return {{"found by its content under another name and read in the piece's place: %1",
                 "内容が一致する別名のファイルを分割ファイルの代わりに読みます: %1"}};
    case IDS_FINISHEDREBUILT:
        return {{"finished (pieces rebuilt: %1)", "終了 (復元した分割ファイル: %1 個)"}};
    }
    // MessageId has a fixed underlying type, so a cast can produce a value without an enumerator,
    // such as 61207. Both wordings are then empty, and so is the text the loaders return.
    return {}; // a number that names no message
}

// Any language other than Japanese gets the English text. The result is an owned copy, which
// ReplaceMarker can then edit.
std::string InLanguage(const Wording& wording, Language language)
{
    return std::string(language == Language::Japanese ? wording.japanese : wording.english);
}

} // namespace

// Markers are left in the text; FormatStatusMessage is what fills them.
std::string LoadStatusMessage(MessageId id, Language language)
{
    return InLanguage(TextsOf(id).window, language);
}

std::string LoadStatusMessage(MessageId id)
{
    // The language is asked for anew on each call, so a message follows the setting in force when
    // it is shown.
    return LoadStatusMessage(id, CurrentLanguage());
}

std::string LoadCommandLineMessage(MessageId id, Language language)
{
    const MessageTexts texts = TextsOf(id);
    // The choice is made per message, not per language: an entry with only one language filled in
    // would give an empty text in the other instead of the window's. IDS_NOFILE has its own
    // wording, "no such file", while IDS_FINISHED falls back to the window's "finished".
    const bool ownWording = !texts.commandLine.english.empty() || !texts.commandLine.japanese.empty();
    return InLanguage(ownWording ? texts.commandLine : texts.window, language);
}

// IDS_MISSINGPIECE with the insert "a.003" gives "piece a.003 not found". A message without the
// marker comes back unchanged and the insert is dropped, so callers may pass a file name with any
// id.
std::string FormatStatusMessage(MessageId id, std::string_view insert)
{
    return ReplaceMarker(LoadStatusMessage(id), "%1", insert);
}

// For messages without a marker: a plain sink would show a literal "%1", since nothing is replaced
// on this path. A MessageSink receives an empty insert, which it cannot tell from an empty one
// passed to the other overload.
MessageId ShowMessage(StatusSink& status, MessageId id)
{
    // The pointer form of dynamic_cast gives null for a sink that is no MessageSink, which selects
    // the plain path without an exception.
    if (auto* worded = dynamic_cast<MessageSink*>(&status))
        worded->showMessage(id, {});
    else
        status.showStatus(LoadStatusMessage(id));
    return id;
}

// `insert` need only live for the duration of the call, and the stream join does pass a name built
// just for it. A MessageSink that wants to keep it has to copy the characters.
MessageId ShowMessage(StatusSink& status, MessageId id, std::string_view insert)
{
    if (auto* worded = dynamic_cast<MessageSink*>(&status))
        worded->showMessage(id, insert);
    else
        status.showStatus(FormatStatusMessage(id, insert));
    // The id comes back whichever way it was shown, so the outcome a run returns does not depend
    // on its display.
    return id;
}

} // namespace pelk
