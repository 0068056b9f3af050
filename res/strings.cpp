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

constexpr std::array kStrings{
    StringEntry{IDR_MAINFRAME, "PELK\n\nPELK\n\n\nPELK.Document\nPELK Document",
                "PELK\n\nPELK\n\n\nPELK.Document\nPELK Document"},
    StringEntry{IDS_APP_TITLE, "PELK", "PELK"},
    StringEntry{IDS_IDLEMESSAGE, "Ready", "ﾚﾃﾞｨ"},

    StringEntry{ID_FILE_OPEN, "Open an existing document\nOpen", "既存のﾌｧｲﾙを開く\n開く"},
    StringEntry{ID_FILE_USERSIZE, "Specify Voluntary size\nVoluntary size", "分割サイズ任意指定\n任意サイズ"},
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

    StringEntry{IDS_FRAMEWORK_OPENFILE, "", "開く"},
    StringEntry{IDS_FRAMEWORK_SAVEFILE, "", "名前を付けて保存"},
    StringEntry{IDS_FRAMEWORK_ALLFILTER, "", "すべてのﾌｧｲﾙ (*.*)"},
    StringEntry{IDS_FRAMEWORK_UNTITLED, "", "無題"},
    StringEntry{IDS_FRAMEWORK_PARSE_UINT, "", "正の整数を入力してください。"},
};

QString FromView(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

QString LoadString(int id, Language language)
{
    for (const StringEntry& entry : kStrings) {
        if (entry.id != id)
            continue;
        if (language == Language::Japanese || entry.english.empty())
            return FromView(entry.japanese);
        return FromView(entry.english);
    }
    return {};
}

QString LoadString(int id)
{
    return LoadString(id, CurrentLanguage());
}

QString MenuPrompt(int commandId, Language language)
{
    return LoadString(commandId, language).section(QLatin1Char('\n'), 0, 0);
}

QString MenuPrompt(int commandId)
{
    return MenuPrompt(commandId, CurrentLanguage());
}

QStringList InitialSizeItems()
{
    QStringList items;
    for (const SizeWord& size : kSizeWords) {
        if (size.inWindowList)
            items << QString::fromLatin1(size.word.data(), static_cast<qsizetype>(size.word.size())) +
                         QStringLiteral("(%1)").arg(size.bytes);
    }
    return items;
}

QStringList DocumentStrings()
{
    return LoadString(IDR_MAINFRAME).split(QLatin1Char('\n'));
}

} // namespace pelk::res
