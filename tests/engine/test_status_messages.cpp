#include <cstdlib>
#include <optional>

#include <gtest/gtest.h>

#include "engine/status_messages.h"

namespace pelk {
namespace {

TEST(StatusMessages, EveryMessageExistsInBothLanguages)
{
    const std::tuple<MessageId, const char*, const char*> table[] = {
        {MessageId::IDS_NOFILENAME, "file not specified", "ファイル名不明"},
        {MessageId::IDS_NOFILE, "no such file existing", "ファイルなし"},
        {MessageId::IDS_ISDIRECTORY, "You cannot specify a directory.", "ディレクトリは指定できません"},
        {MessageId::IDS_TOOLARGE, "Error:over divide file size", "分割ファイルサイズ容量オーバー"},
        {MessageId::IDS_SMALLERTHANSIZE, "%1 smaller than dividing size", "ファイルサイズ %1 分割サイズ以下"},
        {MessageId::IDS_NOSPACEINFO, "cannot refer drive space", "ドライブ容量参照不可"},
        {MessageId::IDS_DRIVESPACE, "drive space %1", "ドライブ容量 %1"},
        {MessageId::IDS_NOTENOUGHSPACE, "not enough drive space (%1 byte necessary)", "ドライブ容量不足 必要容量 %1"},
        {MessageId::IDS_OPENERROR, "file open error", "ファイルオープンエラー"},
        {MessageId::IDS_DIVIDEERROR, "failed to divide file", "分割ファイル作成エラー"},
        {MessageId::IDS_FINISHED, "finished", "終了"},
        {MessageId::IDS_TARGETEXISTS, "recombined file exists already", "結合ファイル存在"},
        {MessageId::IDS_DISKSIZEERROR, "Error:disk size", "ディスク容量エラー"},
    };
    for (const auto& [id, english, japanese] : table) {
        EXPECT_EQ(LoadStatusMessage(id, Language::English), english);
        EXPECT_EQ(LoadStatusMessage(id, Language::Japanese), japanese);
    }
    for (auto id = static_cast<std::uint16_t>(MessageId::IDS_ZEROSIZE);
         id <= static_cast<std::uint16_t>(MessageId::IDS_NOTINFOFILE); ++id) {
        EXPECT_FALSE(LoadStatusMessage(static_cast<MessageId>(id), Language::English).empty()) << id;
        EXPECT_FALSE(LoadStatusMessage(static_cast<MessageId>(id), Language::Japanese).empty()) << id;
    }
    // Ids that were never given a text.
    EXPECT_EQ(LoadStatusMessage(static_cast<MessageId>(61207), Language::English), "");
    EXPECT_EQ(LoadStatusMessage(static_cast<MessageId>(61216), Language::Japanese), "");
}

TEST(StatusMessages, InsertReplacesTheMarkerInTheCurrentLanguage)
{
    SetCurrentLanguage(Language::English);
    EXPECT_EQ(FormatStatusMessage(MessageId::IDS_NOTENOUGHSPACE, "1440000"),
              "not enough drive space (1440000 byte necessary)");
    EXPECT_EQ(FormatStatusMessage(MessageId::IDS_SMALLERTHANSIZE, "0"), "0 smaller than dividing size");
    // An insert holding the marker itself is not expanded again.
    EXPECT_EQ(FormatStatusMessage(MessageId::IDS_MISSINGPIECE, "%1.001"), "piece %1.001 not found");
    SetCurrentLanguage(Language::Japanese);
    EXPECT_EQ(FormatStatusMessage(MessageId::IDS_DRIVESPACE, "5368709120"), "ドライブ容量 5368709120");
    EXPECT_EQ(LoadStatusMessage(MessageId::IDS_FINISHED), "終了");
}

// Sets the locale variables for one case and puts back what was there.
class LocaleEnvironment {
public:
    LocaleEnvironment(const char* all, const char* messages, const char* lang)
    {
        for (const auto& [name, value] : {std::pair{"LC_ALL", all}, {"LC_MESSAGES", messages}, {"LANG", lang}}) {
            const char* previous = std::getenv(name);
            m_saved.emplace_back(name, previous ? std::optional<std::string>(previous) : std::nullopt);
            if (value)
                ::setenv(name, value, 1);
            else
                ::unsetenv(name);
        }
    }
    ~LocaleEnvironment()
    {
        for (const auto& [name, value] : m_saved) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

TEST(StatusMessages, LanguageFollowsTheFirstLocaleVariableThatIsSet)
{
    struct Case {
        const char *all, *messages, *lang;
        Language expected;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, Language::English},
        {nullptr, nullptr, "ja_JP.UTF-8", Language::Japanese},
        {nullptr, nullptr, "ja", Language::Japanese},
        {nullptr, nullptr, "en_US.UTF-8", Language::English},
        {nullptr, "C", "ja_JP.UTF-8", Language::English},
        {nullptr, "ja_JP.eucJP", "en_US", Language::Japanese},
        {"", "ja_JP.SJIS", "en_US", Language::Japanese},
        {"de_DE", "ja_JP", "ja_JP", Language::English},
        {"ja_JP@euro", nullptr, "C", Language::Japanese},
        {nullptr, nullptr, "jv_ID", Language::English},
    };
    for (const Case& c : cases) {
        LocaleEnvironment environment(c.all, c.messages, c.lang);
        EXPECT_EQ(LanguageFromEnvironment(), c.expected)
            << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-") << " " << (c.lang ? c.lang : "-");
    }
}

} // namespace
} // namespace pelk
