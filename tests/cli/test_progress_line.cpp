/*
 * Checks the progress display in three layers: the width of text in terminal columns, the wording
 * chosen for a given width, and the line that redraws itself as bytes move. The first two are
 * plain functions with exact expected texts. The third runs against a terminal in memory, whose
 * width, output and clock belong to the fixture, so that timing is tested without waiting. Its
 * tests read back what was written and split it into single drawings.
 */
#include <csignal>

#include <gtest/gtest.h>

#include "cli/display_width.h"
#include "cli/progress_line.h"
#include "cli/progress_text.h"

namespace pelk::cli {
namespace {

using namespace std::chrono_literals;

TEST(DisplayWidthTest, CountsWideCharactersTwice)
{
    EXPECT_EQ(DisplayWidth("piece 3/9"), 9u);
    // Six wide characters take 12 columns and the four narrow ones after them 4.
    EXPECT_EQ(DisplayWidth("分割ファイル 3/9"), 16u);
    EXPECT_EQ(DisplayWidth("ＭＳ"), 4u);
    EXPECT_EQ(DisplayWidth("é"), 1u);
    EXPECT_EQ(FitToWidth("分割ファイル", 5), "分割");   // never half a character
    // The third character would need columns 3 and 4, so the result may be narrower than the width
    // allowed.
    EXPECT_EQ(FitToWidth("ab分", 3), "ab");
    EXPECT_EQ(FitToWidth("abc", 10), "abc");
}

// Chosen so that cutting and rounding differ: 1268000 bytes are 1.209 MiB, shown as 1.20, and
// 26500000 are 25.27 MiB, shown as 25.2. The fraction 0.4227 shows as 42%.
ProgressState Detailed()
{
    ProgressState state;
    state.bytesKnown = true;
    state.piece = 3;
    state.pieceCount = 9;
    state.doneBytes = 1268000;
    state.totalBytes = 3000000;
    state.fraction = 1268000.0 / 3000000.0;
    state.bytesPerSecond = 26500000;
    return state;
}

TEST(ProgressTextTest, ShowsEverythingAndABarWhenThereIsRoom)
{
    // The text takes 47 columns and the gap 2, which leaves 30 of the 79 for the bar: 28 cells
    // between the brackets, of which 28 * 0.4227 = 11.8, cut to 11, are filled.
    EXPECT_EQ(ProgressText(Detailed(), 79, Language::English),
              "piece 3/9  42%  1.20 MiB / 2.86 MiB  25.2 MiB/s  [###########-----------------]");
}

struct WidthCase {
    std::size_t columns;
    Language language;
    const char* expected;
};

class ProgressTextWidthTest : public ::testing::TestWithParam<WidthCase> {};

TEST_P(ProgressTextWidthTest, FitsAndDropsTheLeastImportantFirst)
{
    const std::string text = ProgressText(Detailed(), GetParam().columns, GetParam().language);
    EXPECT_EQ(text, GetParam().expected);
    EXPECT_LE(DisplayWidth(text), GetParam().columns);
}

// The widths sit at the edges where something drops out. The long form needs 47 columns, so 48
// leaves no room for a bar. The short form needs 27, so 26 loses the speed, and 19 just holds the
// byte counts. At 39 columns English has room for a bar of 8 cells, but the wide Japanese
// character costs one column more and the bar goes.
INSTANTIATE_TEST_SUITE_P(
    Widths, ProgressTextWidthTest,
    ::testing::Values(WidthCase{48, Language::English, "piece 3/9  42%  1.20 MiB / 2.86 MiB  25.2 MiB/s"},
                      WidthCase{39, Language::English, "3/9 42% 1.20M/2.86M 25.2M/s  [###-----]"},
                      WidthCase{27, Language::English, "3/9 42% 1.20M/2.86M 25.2M/s"},
                      WidthCase{26, Language::English, "3/9 42% 1.20M/2.86M"},
                      WidthCase{19, Language::English, "3/9 42% 1.20M/2.86M"},
                      WidthCase{10, Language::English, "3/9 42%"},
                      WidthCase{4, Language::English, "42%"},
                      WidthCase{2, Language::English, "42"},
                      WidthCase{119, Language::Japanese,
                                "分割ファイル 3/9  42%  1.20 MiB / 2.86 MiB  25.2 MiB/秒  "
                                "[#####################-----------------------------]"},
                      WidthCase{55, Language::Japanese, "分割ファイル 3/9  42%  1.20 MiB / 2.86 MiB  25.2 MiB/秒"},
                      WidthCase{39, Language::Japanese, "3/9 42% 1.20M/2.86M 25.2M/秒"}));

TEST(ProgressTextTest, WithoutBytesShowsTheActivityAndTheBarsFraction)
{
    ProgressState state;
    state.fraction = 0.5;
    // The words before the bar take 15 of the 30 columns, so 13 cells remain, and half of them,
    // 6.5, is cut to 6.
    EXPECT_EQ(ProgressText(state, 30, Language::English), "dividing  50%  [######-------]");
    state.activity = Activity::Joining;
    EXPECT_EQ(ProgressText(state, 39, Language::Japanese), "結合中  50%  [############------------]");
    EXPECT_EQ(ProgressText(state, 5, Language::Japanese), "50%");
}

// A terminal in memory with a clock the test moves.
class ProgressLineTest : public ::testing::Test {
protected:
    // The callbacks refer to the fixture's members, so a test changes the width or the time simply
    // by assigning to columns or now.
    ProgressLine::Terminal terminal()
    {
        return {[this] { return columns; }, [this](std::string_view bytes) { written += bytes; },
                [this] { return now; }};
    }
    // The texts drawn so far, without the control sequences around them.
    std::vector<std::string> draws() const
    {
        std::vector<std::string> texts;
        for (std::size_t at = written.find('\r'); at != std::string::npos; at = written.find('\r', at + 1)) {
            // A drawing is a carriage return, the text and the sequence that erases the rest of
            // the line. Where that sequence follows the return directly the line was only cleared,
            // and it does not count as a drawing.
            const std::size_t end = written.find("\033[K", at);
            if (end > at + 1)
                texts.push_back(written.substr(at + 1, end - at - 1));
        }
        return texts;
    }

    std::size_t columns = 40;
    ProgressLine::Clock::time_point now{};
    std::string written;
};

TEST_F(ProgressLineTest, DrawsNothingUntilBytesMove)
{
    ProgressLine line(Activity::Dividing, terminal());
    line.total().setRange(3);
    line.total().setPosition(0);
    line.piece().setPosition(0);
    // Finishing writes nothing either: with no line drawn there is none to clear, and the output
    // stays free of control sequences.
    line.finish();
    EXPECT_EQ(written, "");
}

TEST_F(ProgressLineTest, RedrawsAtMostTenTimesASecond)
{
    ProgressLine line(Activity::Dividing, terminal());
    line.transferBegun(1000000, 2);
    line.pieceBegun(1);
    for (int i = 1; i <= 100; ++i) {
        now += 10ms;
        line.bytesMoved(static_cast<std::uint64_t>(i) * 10000);
    }
    // A second of changes every 10 ms: the first draw at once, then one per 100 ms.
    EXPECT_EQ(draws().size(), 11u);
    // One column less than the terminal has, because a character in the last column can make some
    // terminals wrap to a new line.
    for (const std::string& text : draws())
        EXPECT_LE(DisplayWidth(text), columns - 1) << text;
}

TEST_F(ProgressLineTest, FollowsTheTerminalWidthAfterAWindowChange)
{
    ProgressLine line(Activity::Joining, terminal());
    line.transferBegun(3000000, 3);
    line.pieceBegun(1);
    line.bytesMoved(1000);
    columns = 120;
#ifdef SIGWINCH // Windows sends no notice: there the width is read again at each drawing
    // The raise call returns only after the handler has run, so the change is known before the
    // next bytes move.
    raise(SIGWINCH);
#endif
    // Goes past the 100 ms limit, so that the second call is sure to draw.
    now += 200ms;
    line.bytesMoved(2000000);
    ASSERT_EQ(draws().size(), 2u);
    EXPECT_LE(DisplayWidth(draws()[0]), 39u);
    EXPECT_GT(DisplayWidth(draws()[1]), 80u);
    EXPECT_LE(DisplayWidth(draws()[1]), 119u);
}

TEST_F(ProgressLineTest, EndsClearedAndDrawsNoMore)
{
    ProgressLine line(Activity::Dividing, terminal());
    line.transferBegun(100, 1);
    line.bytesMoved(50);
    line.transferEnded();
    EXPECT_TRUE(written.ends_with("\r\033[K"));
    const std::string before = written;
    // A full second rules out the redraw limit as the reason for the silence: only the end of the
    // transfer can explain it.
    now += 1s;
    line.bytesMoved(100);
    line.total().setPosition(2);
    EXPECT_EQ(written, before);
}

// Without any byte reports the line lives on the total bar alone: position 2 of 4 gives 50%, and
// the activity stands where the piece numbers would be.
TEST_F(ProgressLineTest, FallsBackToTheUpperBar)
{
    ProgressLine line(Activity::Dividing, terminal());
    line.total().setRange(4);
    line.total().setPosition(2);
    ASSERT_EQ(draws().size(), 1u);
    EXPECT_TRUE(draws()[0].starts_with("dividing  50%")) << draws()[0];
}

} // namespace
} // namespace pelk::cli
