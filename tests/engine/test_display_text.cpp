#include "engine/messages/display_text.h"

#include <gtest/gtest.h>

namespace pelk {
namespace {

TEST(DisplayTextTest, EscapesWhatWouldActOnTheDisplayOrHideTheSpelling)
{
    struct Case {
        const char* label;
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"plain name", "report.001", "report.001"},
        {"blanks and punctuation kept", "a b%c 'q'.bin", "a b%c 'q'.bin"},
        {"Japanese kept", "報告書.001", "報告書.001"},
        {"backslash doubled", "a\\b", "a\\\\b"},
        {"terminal title and clear", "x\x1b]0;owned\a\x1b[2J.bin", "x\\033]0;owned\\a\\033[2J.bin"},
        {"named escapes", "\b\t\n\v\f\r", "\\b\\t\\n\\v\\f\\r"},
        {"other controls and DEL", std::string("a\x01\x1f\x7f", 4), "a\\001\\037\\177"},
        {"C1 control (CSI)", "a\xc2\x9b" "2J", "a\\302\\2332J"},
        {"direction override", "evil\xe2\x80\xaetxt.exe", "evil\\342\\200\\256txt.exe"},
        {"lone continuation byte", "a\x80z", "a\\200z"},
        {"invalid lead byte", "\xff\xfe", "\\377\\376"},
        {"overlong slash", "\xc0\xaf", "\\300\\257"},
        {"surrogate", "\xed\xa0\x80", "\\355\\240\\200"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\\364\\220\\200\\200"},
        {"cut short at the end", "ab\xe3\x81", "ab\\343\\201"},
        {"four-byte character kept", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
        {"empty", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EscapedForDisplay(c.text), c.shown) << c.label;
}

TEST(DisplayTextTest, EveryMarkerTakesTheInsertAndAnInsertIsNeverReplacedAgain)
{
    struct Case {
        const char* label;
        std::string text;
        std::string insert;
        std::string replaced;
    };
    const Case cases[] = {
        {"no marker", "finished", "x", "finished"},
        {"one marker", "piece %1 not found", "r.003", "piece r.003 not found"},
        {"every marker", "%1 or %1", "a", "a or a"},
        {"an insert holding the marker", "read %1 and %1", "%1%1", "read %1%1 and %1%1"},
        {"an empty insert", "[%1]", "", "[]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceMarker(c.text, "%1", c.insert), c.replaced) << c.label;
}

} // namespace
} // namespace pelk
