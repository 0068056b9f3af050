/*
 * Turns message ids into English or Japanese text and delivers them to a status sink. A constant
 * table holds both wordings of an id, and one process-wide language setting, first taken from the
 * locale environment variables and replaceable at run time, picks between them. Loading searches
 * the table, and formatting then puts a caller's text in place of the %1 marker. Showing a message
 * either hands the bare id and insert to a sink that does its own wording, or builds the finished
 * text here for a sink that takes only strings.
 */
#include "status_messages.h"

#include <array>
#include <cstdlib>

namespace pelk {
namespace {

// One row of the table: an id with its wording in both languages. The views point at string
// literals, which live as long as the program, so a row owns nothing and can be constexpr.
struct MessageText {
    MessageId id;
    std::string_view english;
    // The %1 marker is found by searching, so it may stand elsewhere than in the English text:
    // "failed to read %1" puts it last, its Japanese counterpart first.
    std::string_view japanese;
};

// The array's size is deduced from its rows, so adding a message needs no count to be changed.
// Rows are found by id and not by position, so their order is free and need not follow the enum's.
constexpr std::array kMessages{
    MessageText{MessageId::IDS_NOFILENAME, "file not specified", "ファイル名不明"},
    MessageText{MessageId::IDS_NOFILE, "no such file existing", "ファイルなし"},
    MessageText{MessageId::IDS_ISDIRECTORY, "You cannot specify a directory.", "ディレクトリは指定できません"},
    MessageText{MessageId::IDS_TOOLARGE, "Error:over divide file size", "分割ファイルサイズ容量オーバー"},
    MessageText{MessageId::IDS_SMALLERTHANSIZE, "%1 smaller than dividing size", "ファイルサイズ %1 分割サイズ以下"},
    MessageText{MessageId::IDS_NOSPACEINFO, "cannot refer drive space", "ドライブ容量参照不可"},
    MessageText{MessageId::IDS_DRIVESPACE, "drive space %1", "ドライブ容量 %1"},
    MessageText{MessageId::IDS_NOTENOUGHSPACE, "not enough drive space (%1 byte necessary)",
                "ドライブ容量不足 必要容量 %1"},
    MessageText{MessageId::IDS_OPENERROR, "file open error", "ファイルオープンエラー"},
    MessageText{MessageId::IDS_DIVIDEERROR, "failed to divide file", "分割ファイル作成エラー"},
    MessageText{MessageId::IDS_FINISHED, "finished", "終了"},
    MessageText{MessageId::IDS_TARGETEXISTS, "recombined file exists already", "結合ファイル存在"},
    MessageText{MessageId::IDS_DISKSIZEERROR, "Error:disk size", "ディスク容量エラー"},
    MessageText{MessageId::IDS_ZEROSIZE, "dividing size must be at least 1 byte", "分割サイズは1バイト以上必要"},
    MessageText{MessageId::IDS_SOURCEINSET, "the file would be overwritten by its own pieces",
                "分割ファイルが元のファイルを上書きします"},
    MessageText{MessageId::IDS_NAMEBREAKSINFO, "file name contains a line break", "ファイル名に改行が含まれています"},
    MessageText{MessageId::IDS_NAMEBREAKSBATCH, "file name cannot be used in a batch file",
                "ファイル名はバッチファイルに使用できません"},
    MessageText{MessageId::IDS_MISSINGPIECE, "piece %1 not found", "分割ファイル %1 なし"},
    MessageText{MessageId::IDS_NOPIECES, "no pieces to recombine", "結合する分割ファイルなし"},
    MessageText{MessageId::IDS_NOTARGETNAME, "recombined file name not specified", "結合ファイル名不明"},
    MessageText{MessageId::IDS_TARGETCREATEERROR, "cannot create recombined file", "結合ファイル作成エラー"},
    MessageText{MessageId::IDS_PIECEREADERROR, "failed to read %1", "%1 読み込みエラー"},
    MessageText{MessageId::IDS_NOTINFOFILE, "not an info file (.PLK)", "情報ファイル(.PLK)ではありません"},
    MessageText{MessageId::IDS_INTERRUPTED, "interrupted", "中断しました"},
    MessageText{MessageId::IDS_SETBUSY, "another run is using these pieces",
                "ほかの処理がこの分割ファイルを使用中です"},
    MessageText{MessageId::IDS_SOURCECHANGED, "the file changed while it was divided",
                "分割中にファイルが変更されました"},
    MessageText{MessageId::IDS_PIECENOTREGULAR, "piece %1 is not a regular file",
                "分割ファイル %1 は通常のファイルではありません"},
    MessageText{MessageId::IDS_PIECESHAPE, "piece %1 has the wrong size", "分割ファイル %1 のサイズが不正です"},
    MessageText{MessageId::IDS_NAMETOOLONG, "file name is too long for its pieces", "ファイル名が長すぎます"},
    MessageText{MessageId::IDS_BADTARGETNAME, "the info file names no usable file",
                "情報ファイルの結合ファイル名が不正です"},
    MessageText{MessageId::IDS_NOTREGULAR, "not a regular file", "通常のファイルではありません"},
    MessageText{MessageId::IDS_TOOMANYPIECES, "more than 2147483647 pieces", "分割ファイルが2147483647個を超えます"},
    MessageText{MessageId::IDS_FOLDERERROR, "cannot use the folder", "フォルダを使用できません"},
    MessageText{MessageId::IDS_PIECEDAMAGED, "piece %1 is damaged", "分割ファイル %1 が壊れています"},
    MessageText{MessageId::IDS_JOINEDDAMAGED, "the joined file does not match its checksum",
                "結合ファイルがチェックサムと一致しません"},
    MessageText{MessageId::IDS_CHECKSUMUNUSABLE, "checksum file %1 cannot be used",
                "チェックサムファイル %1 を使用できません"},
    MessageText{MessageId::IDS_CHECKSUMLACKS, "the checksum file has no line for %1",
                "チェックサムファイルに %1 の行がありません"},
    MessageText{MessageId::IDS_PIECEOK, "%1: OK", "%1: OK"},
    MessageText{MessageId::IDS_SIZESONLY, "no checksum file: only the sizes were checked",
                "チェックサムファイルなし: サイズのみ確認しました"},
    MessageText{MessageId::IDS_SETWHOLE, "every piece is whole", "すべての分割ファイルが正常です"},
    MessageText{MessageId::IDS_SETDAMAGED, "the set is damaged", "分割ファイルに異常があります"},
    MessageText{MessageId::IDS_NOTFIRSTPIECE, "the first piece is %1", "最初の分割ファイルは %1 です"},
    MessageText{MessageId::IDS_RECOVERYSLICES, "recovery slices in the recovery files: %1",
                "リカバリファイルのリカバリスライス: %1 個"},
    MessageText{MessageId::IDS_SLICESWHOLE, "every slice matches the recovery files",
                "すべてのスライスがリカバリファイルと一致します"},
    MessageText{MessageId::IDS_CANREBUILD, "missing or damaged slices: %1, all can be rebuilt",
                "欠けたか壊れたスライス: %1 個 (すべて復元できます)"},
    MessageText{MessageId::IDS_CANNOTREBUILD, "cannot rebuild: recovery slices still needed: %1",
                "復元できません: 不足するリカバリスライス %1 個"},
    MessageText{MessageId::IDS_PIECESREBUILT, "pieces rebuilt: %1", "復元した分割ファイル: %1 個"},
    MessageText{MessageId::IDS_RECOVERYUNUSABLE, "the recovery files cannot be used",
                "リカバリファイルを使用できません"},
    MessageText{MessageId::IDS_NOTPROTECTED, "piece %1 is not in the recovery files",
                "分割ファイル %1 はリカバリファイルにありません"},
    MessageText{MessageId::IDS_PIECESTOOSMALL, "the pieces are too small for recovery files",
                "分割ファイルが小さすぎてリカバリファイルを作れません"},
    MessageText{MessageId::IDS_TOOMANYFORRECOVERY, "too many pieces for recovery files",
                "分割ファイルが多すぎてリカバリファイルを作れません"},
    MessageText{MessageId::IDS_RECOVERYBEYONDSET, "the set has only %1 pieces",
                "分割ファイルは %1 個しかありません"},
    MessageText{MessageId::IDS_NORECOVERY, "recovery file %1 not found", "リカバリファイル %1 なし"},
    MessageText{MessageId::IDS_REBUILDFAILED, "piece %1 could not be rebuilt", "分割ファイル %1 を復元できません"},
    MessageText{MessageId::IDS_TOOMUCHLOST, "too many slices lost to rebuild at once: %1",
                "一度に復元するには失われたスライスが多すぎます: %1 個"},
    MessageText{MessageId::IDS_FINISHEDREBUILT, "finished (pieces rebuilt: %1)", "終了 (復元した分割ファイル: %1 個)"},
};

bool IsJapaneseLocaleName(std::string_view name)
{
    // "ja", "ja_JP", "ja_JP.UTF-8", "ja.SJIS", "ja@..." — the language is what precedes _ . @
    const auto end = name.find_first_of("_.@");
    // Without a separator, end is npos and the whole name is compared. The comparison is exact and
    // case-sensitive: "ja_JP.UTF-8" is cut to "ja" and matches, while "jam_JM" is cut to "jam" and
    // does not.
    return name.substr(0, end) == "ja";
}

// Returns a reference, so that reading and replacing the language work on the same variable.
Language& CurrentLanguageSlot()
{
    // Initialised on the first call, so the environment is read once, and later changes to its
    // variables have no effect on the language.
    static Language language = LanguageFromEnvironment();
    return language;
}

} // namespace

// Follows the POSIX precedence for message locales: LC_ALL overrides LC_MESSAGES, which overrides
// LANG.
Language LanguageFromEnvironment()
{
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // An empty variable counts as unset and the next one is tried. The first non-empty one
        // decides even when it is not Japanese: LC_ALL=C with LANG=ja_JP gives English.
        if (value != nullptr && *value != '\0')
            return IsJapaneseLocaleName(value) ? Language::Japanese : Language::English;
    }
    return Language::English;
}

Language CurrentLanguage()
{
    return CurrentLanguageSlot();
}

// Overrides the environment's choice for messages worded from now on; strings already returned
// keep their language. The assignment takes no lock, so it belongs before other threads start
// loading messages.
void SetCurrentLanguage(Language language)
{
    CurrentLanguageSlot() = language;
}

// Returns the text with its %1 marker still in place. The linear search stops at the first row
// with the id, so a second row for the same id would have no effect.
std::string LoadStatusMessage(MessageId id, Language language)
{
    for (const MessageText& message : kMessages) {
        if (message.id == id)
            return std::string(language == Language::Japanese ? message.japanese : message.english);
    }
    // An id without a row gives an empty string, not an error.
    return {};
}

std::string LoadStatusMessage(MessageId id)
{
    return LoadStatusMessage(id, CurrentLanguage());
}

// Replaces each %1 in the current language's text with the insert; a text without the marker comes
// back unchanged.
std::string FormatStatusMessage(MessageId id, std::string_view insert)
{
    std::string text = LoadStatusMessage(id);
    constexpr std::string_view marker = "%1";
    // The search resumes behind the inserted text, so a file name that itself contains %1 is not
    // expanded again and cannot make the loop endless. With "a.001" in "piece %1 not found", the
    // marker is at 6 and the search goes on from 11.
    for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at + insert.size()))
        text.replace(at, marker.size(), insert);
    return text;
}

// Returns the id it was given, so a caller can show a message and return it as its result in one
// statement.
MessageId ShowMessage(StatusSink& status, MessageId id)
{
    // A sink that is also a MessageSink receives the id itself and chooses the wording. Another
    // sink gets the text in the current language, where a %1 would stay visible, so messages with
    // a marker belong to the overload with an insert.
    if (auto* worded = dynamic_cast<MessageSink*>(&status))
        worded->showMessage(id, {});
    else
        status.showStatus(LoadStatusMessage(id));
    return id;
}

MessageId ShowMessage(StatusSink& status, MessageId id, std::string_view insert)
{
    // The insert goes to a MessageSink separately and unformatted; only the other branch merges it
    // into the text.
    if (auto* worded = dynamic_cast<MessageSink*>(&status))
        worded->showMessage(id, insert);
    else
        status.showStatus(FormatStatusMessage(id, insert));
    return id;
}

} // namespace pelk
