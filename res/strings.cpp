/*
 * Looks up the program's texts by id and language in one constant table, and derives other lists
 * from them. Some texts pack several fields into one string, parted by line breaks. MenuPrompt
 * takes the first field of a command's text, and DocumentStrings cuts the document string into all
 * of its fields. InitialSizeItems stands apart: it formats its items from the engine's table of
 * sizes.
 */
#include "strings.h"

#include <array>
#include <string_view>

#include "engine/set/size_words.h"
#include "resource_ids.h"

namespace pelk::res {
namespace {

struct StringEntry {
    int id;
    std::string_view english; // empty: the string exists in Japanese only
    std::string_view japanese;
};

// The array's length is deduced, which is why each row spells out StringEntry. Ids must stay
// unique, as the first match wins. Commands hold a prompt and a short name, parted by "\n".
constexpr std::array kStrings{
    StringEntry{IDR_MAINFRAME, "PELK\n\nPELK\n\n\nPELK.Document\nPELK Document",
                "PELK\n\nPELK\n\n\nPELK.Document\nPELK Document"},
    StringEntry{IDS_APP_TITLE, "PELK", "PELK"},
    StringEntry{IDS_IDLEMESSAGE, "Ready", "ﾚﾃﾞｨ"},

    StringEntry{ID_FILE_OPEN, "Open an existing document\nOpen", "既存のﾌｧｲﾙを開く\n開く"},
    StringEntry{ID_FILE_USERSIZE, "Specify Voluntary size\nVoluntary size", "分割サイズ任意指定\n任意サイズ"},
    StringEntry{ID_FILE_CHECKSUM, "Write a checksum file with each division\nChecksum file",
                "分割時にチェックサムファイルを作成\nチェックサムファイル"},
    StringEntry{ID_FILE_RECOVERY, "Specify recovery files written with each division\nRecovery files",
                "分割時に作成するリカバリファイルを指定\nリカバリファイル"},
    StringEntry{ID_FILE_VERIFY, "Check every piece of the set to be recombined\nVerify set",
                "結合するセットの全ピースを検査\nセット検査"},
    StringEntry{ID_FILE_REPAIR, "Rebuild lost pieces of the set to be recombined from its recovery files\nRepair set",
                "結合するセットの失われたピースをリカバリファイルから復元\nセット修復"},
    StringEntry{ID_APP_EXIT, "Quit the application; prompts to save documents\nExit",
                "ｱﾌﾟﾘｹｰｼｮﾝを終了し、ﾌｧｲﾙの保存を指示\n終了"},
    StringEntry{ID_VIEW_BUN, "dividing mode\ndividing mode", "分割フォーム表示\n分割"},
    StringEntry{ID_VIEW_KETSU, "combining mode\ncombining mode", "結合フォーム表示\n結合"},
    StringEntry{ID_VIEW_STATUS_BAR, "Show or hide the status bar\nToggle StatusBar",
                "ｽﾃｰﾀｽ ﾊﾞｰの表示/非表示\nｽﾃｰﾀｽ ﾊﾞｰの表示/非表示"},
    StringEntry{ID_APP_ABOUT, "Display program information, version number and copyright\nAbout",
                "ﾌﾟﾛｸﾞﾗﾑの情報、ﾊﾞｰｼﾞｮﾝそして著作権を表示\nﾊﾞｰｼﾞｮﾝ情報"},

    StringEntry{ID_INDICATOR_KANA, "KANA", "ｶﾅ"},
    StringEntry{ID_INDICATOR_CAPS, "CAP", "CAP"},
    StringEntry{ID_INDICATOR_NUM, "NUM", "NUM"},
    StringEntry{ID_INDICATOR_SCRL, "SCRL", "SCRL"},

    StringEntry{IDS_BAD_RECOVERY, "Enter a number of pieces or a percentage, or 0 for none.",
                "ピース数か百分率を入力してください。作成しない時は 0 です。"},
    StringEntry{IDS_REPLACEOTHERSET, "%1 holds the set of another file, %2.\nReplace that set with this file's?",
                "%1 は別のファイル %2 の分割セットです。\nこのファイルのセットで置き換えますか?"},

    StringEntry{IDS_FRAMEWORK_OPENFILE, "", "開く"},
    StringEntry{IDS_FRAMEWORK_SAVEFILE, "", "名前を付けて保存"},
    StringEntry{IDS_FRAMEWORK_ALLFILTER, "", "すべてのﾌｧｲﾙ (*.*)"},
    StringEntry{IDS_FRAMEWORK_UNTITLED, "", "無題"},
    StringEntry{IDS_FRAMEWORK_PARSE_UINT, "", "正の整数を入力してください。"},
};

// `text` cut at every "\n".
std::vector<std::string> Fields(std::string_view text)
{
    std::vector<std::string> fields;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        // At the last field end is npos, and substr cuts the huge length down to what is left.
        // "PELK\n\nPELK" gives "PELK", "" and "PELK": empty fields are kept, and an empty text
        // gives one empty field.
        fields.emplace_back(text.substr(start, end - start));
        if (end == std::string_view::npos)
            return fields;
        start = end + 1;
    }
}

} // namespace

std::string LoadString(int id, Language language)
{
    for (const StringEntry& entry : kStrings) {
        if (entry.id != id)
            continue;
        // A text without English comes back in Japanese whatever the language asked for, so an
        // empty result means that the id is unknown.
        if (language == Language::Japanese || entry.english.empty())
            return std::string(entry.japanese);
        return std::string(entry.english);
    }
    return {};
}

std::string LoadString(int id)
{
    return LoadString(id, CurrentLanguage());
}

std::string MenuPrompt(int commandId, Language language)
{
    const std::string text = LoadString(commandId, language);
    // Without a line break find returns npos and the whole text is the prompt; an unknown command
    // gives an empty one.
    return text.substr(0, text.find('\n'));
}

std::string MenuPrompt(int commandId)
{
    return MenuPrompt(commandId, CurrentLanguage());
}

std::vector<std::string> InitialSizeItems()
{
    std::vector<std::string> items;
    for (const SizeWord& size : kSizeWords) {
        // Sizes not marked for the window's list are left out; the others keep the table's order
        // and read as the word, then the byte count in parentheses.
        if (size.inWindowList)
            items.push_back(std::string(size.word) + "(" + std::to_string(size.bytes) + ")");
    }
    return items;
}

std::vector<std::string> DocumentStrings()
{
    // Gives seven fields, three of them empty, so each keeps its position. Both languages hold the
    // same text here, so the current one makes no difference.
    return Fields(LoadString(IDR_MAINFRAME));
}

} // namespace pelk::res
