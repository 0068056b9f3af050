#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/messages/status_messages.h"

namespace pelk {
namespace {

// The inserts a text takes, in order: every "%" and the character after it.
std::vector<std::string> Markers(std::string_view text)
{
    std::vector<std::string> markers;
    for (auto at = text.find('%'); at != std::string_view::npos; at = text.find('%', at + 2))
        markers.emplace_back(text.substr(at, 2));
    return markers;
}

// Every number an id can take is tried, so a message is checked whichever number it was given; the table's
// switch over MessageId makes an id without texts a compiler warning.
TEST(StatusMessages, EveryMessageReadsInBothLanguagesWithTheSameInserts)
{
    std::set<std::string> seen[2];
    for (unsigned number = 0; number <= 0xFFFF; ++number) {
        const auto id = static_cast<MessageId>(number);
        const std::string texts[2] = {LoadStatusMessage(id, Language::English),
                                      LoadStatusMessage(id, Language::Japanese)};
        if (texts[0].empty() && texts[1].empty())
            continue; // a number that names no message
        SCOPED_TRACE(number);
        EXPECT_EQ(Markers(texts[1]), Markers(texts[0]));
        for (int language = 0; language < 2; ++language) {
            const std::string& text = texts[language];
            EXPECT_FALSE(text.empty()) << texts[1 - language];
            // FormatStatusMessage fills "%1" only; the status line has one line.
            for (const std::string& marker : Markers(text))
                EXPECT_EQ(marker, "%1") << text;
            EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
            // Two messages that read alike would leave the user unable to tell what happened.
            EXPECT_TRUE(seen[language].insert(text).second) << text;
        }
    }
    // The loop checks nothing when no number has a text.
    EXPECT_EQ(LoadStatusMessage(MessageId::IDS_FINISHED, Language::English), "finished");
    // Ids that were never given a text.
    EXPECT_EQ(LoadStatusMessage(static_cast<MessageId>(61207), Language::English), "");
    EXPECT_EQ(LoadStatusMessage(static_cast<MessageId>(61216), Language::Japanese), "");
}

// pelk-cli's column: a message it words itself has its text in both languages with the same inserts, so no
// message reads in the window and not on the command line, or in one language only.
TEST(StatusMessages, TheCommandLineWordsEveryMessageInBothLanguages)
{
    for (unsigned number = 0; number <= 0xFFFF; ++number) {
        const auto id = static_cast<MessageId>(number);
        const std::string texts[2] = {LoadCommandLineMessage(id, Language::English),
                                      LoadCommandLineMessage(id, Language::Japanese)};
        SCOPED_TRACE(number);
        EXPECT_EQ(texts[0].empty(), LoadStatusMessage(id, Language::English).empty()) << texts[0];
        EXPECT_EQ(texts[1].empty(), LoadStatusMessage(id, Language::Japanese).empty()) << texts[1];
        EXPECT_EQ(Markers(texts[1]), Markers(texts[0]));
        for (const std::string& text : texts)
            EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
    }
    EXPECT_EQ(LoadCommandLineMessage(MessageId::IDS_ISDIRECTORY, Language::English), "is a directory");
    EXPECT_EQ(LoadCommandLineMessage(MessageId::IDS_FINISHEDREBUILT, Language::Japanese),
              LoadStatusMessage(MessageId::IDS_FINISHEDREBUILT, Language::Japanese));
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

} // namespace
} // namespace pelk
