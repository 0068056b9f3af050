// The main window's rules without widgets: modes and their commands, the command line, drops and the
// remembered position.

#include <gtest/gtest.h>

#include "memory_store.h"
#include "model/window.h"

namespace pelk::model {
namespace {

// The command of the shown mode is checked and disabled, the other one is enabled and unchecked.
// The third row repeats the first to show that switchMode() goes back and forth.
TEST(Window, ModeCommandsSwitchAndTheShownModesIsDisabled)
{
    test::MemoryStore store;
    Window window(store);
    struct Expected {
        Mode mode;
        CommandState dividing;
        CommandState joining;
    };
    const Expected steps[] = {
        {Mode::Dividing, {false, true}, {true, false}},
        {Mode::Joining, {true, false}, {false, true}},
        {Mode::Dividing, {false, true}, {true, false}},
    };
    for (const Expected& step : steps) {
        EXPECT_EQ(window.mode(), step.mode);
        EXPECT_EQ(window.modeCommandState(Mode::Dividing).enabled, step.dividing.enabled);
        EXPECT_EQ(window.modeCommandState(Mode::Dividing).checked, step.dividing.checked);
        EXPECT_EQ(window.modeCommandState(Mode::Joining).enabled, step.joining.enabled);
        EXPECT_EQ(window.modeCommandState(Mode::Joining).checked, step.joining.checked);
        // Switching comes after the checks, so the first row sees the window as it starts and each
        // later row sees the result of one switch.
        window.switchMode();
    }
}

// Verify set and Repair set act on the recombination form's file: only in combining mode, once one is named.
TEST(Window, SetCommandsNeedTheCombiningModeAndAFile)
{
    struct Case {
        bool joining;
        const char* path;
        bool enabled;
    };
    const Case cases[] = {
        {false, "", false},
        {false, "/sets/x.001", false},
        {true, "", false},
        {true, "/sets/x.PLK", true},
        {true, "/sets/report.txt", false}, // emptied: no set
    };
    for (const Case& c : cases) {
        test::MemoryStore store;
        Window window(store);
        // A new window starts in dividing mode, so a single switch is enough.
        if (c.joining)
            window.switchMode();
        // The recombination form takes the path in either mode, so the second row has a set named
        // and is disabled by the mode alone.
        window.join().setInfoPath(c.path);
        EXPECT_EQ(window.setCommandState().enabled, c.enabled) << c.joining << c.path;
        EXPECT_FALSE(window.setCommandState().checked);
    }
}

// One pair of enclosing quotes is removed first, then the extension of the last component picks
// the form, in any case of letters. "/x/sets.plk/photo" therefore goes to the division form,
// because ".plk" belongs to its folder. A leading dash has no special meaning: "-reverse" is taken
// as a path.
TEST(Window, CommandLineReachesTheFormOfItsKind)
{
    struct Case {
        const char* tail;
        Mode form;
        const char* path;
    };
    const Case cases[] = {
        {"", Mode::Dividing, ""},
        {"/x/report.doc", Mode::Dividing, "/x/report.doc"},
        {"D:\\sets\\photo.PLK", Mode::Joining, "D:\\sets\\photo.PLK"},
        {"/x/photo.Plk", Mode::Joining, "/x/photo.Plk"},
        {"/x/sets.plk/photo", Mode::Dividing, "/x/sets.plk/photo"},
        {"\"/x/my sets/report.plk\"", Mode::Joining, "/x/my sets/report.plk"},
        {"\"/x/a b.doc\"", Mode::Dividing, "/x/a b.doc"},
        {"\"", Mode::Dividing, "\""},          // one quote is no pair
        {"\"/x/a.plk", Mode::Joining, "\"/x/a.plk"},  // an opening quote alone stays
        {"-reverse", Mode::Dividing, "-reverse"},
    };
    for (const Case& c : cases) {
        const HandOff handOff = Window::TakeCommandLine(c.tail);
        EXPECT_EQ(handOff.form, c.form) << c.tail;
        EXPECT_EQ(handOff.path, c.path) << c.tail;
        EXPECT_EQ(handOff.switchToJoining, c.form == Mode::Joining) << c.tail;
    }
}

// Exactly one path that is not empty is taken. Two are refused together instead of the first being
// used, and a folder's path passes like a file's.
TEST(Window, ADropOfOneFileGivesItsPath)
{
    struct Case {
        std::vector<std::string> paths;
        std::optional<std::string> taken;
    };
    const Case cases[] = {
        {{"/x/report.doc"}, "/x/report.doc"},
        {{"/x/folder"}, "/x/folder"},
        {{}, std::nullopt},
        {{"/x/a", "/x/b"}, std::nullopt},
        {{""}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Window::DroppedPath(c.paths), c.taken) << c.paths.size();
}

// With nothing stored the position is 0, 0. The negative x has to come back with its sign, as a
// window may lie partly left of the screen's origin.
TEST(Window, PositionIsStoredUnlessMinimised)
{
    test::MemoryStore store;
    Window window(store);
    EXPECT_EQ(window.storedPosition().x, 0);
    EXPECT_EQ(window.storedPosition().y, 0);
    window.storePosition({-20, 35}, false);
    EXPECT_EQ(window.storedPosition().x, -20);
    EXPECT_EQ(window.storedPosition().y, 35);
    // For a minimised window the call writes neither coordinate, so the store still holds -20 and
    // 35 from the call before.
    window.storePosition({300, 400}, true);
    EXPECT_EQ(store.stored(settings::kX), -20);
    EXPECT_EQ(store.stored(settings::kY), 35);
}

} // namespace
} // namespace pelk::model
