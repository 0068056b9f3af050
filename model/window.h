#pragma once

// The main window's state and rules, without widgets: the two forms, which of them is shown, the state of
// the mode commands, the hand-off of a file named on the command line, what a drop of files gives a file
// field, and the window's remembered position. A front end owns one Window, shows its state, and hands it
// every command and input.

#include <optional>
#include <string>
#include <vector>

#include "model/division_form.h"
#include "model/join_form.h"
#include "model/settings.h"

namespace pelk::model {

enum class Mode { Dividing, Joining };

// What a command's state query says: whether it may run, and whether its menu item is checked.
struct CommandState {
    bool enabled = true;
    bool checked = false;
};

// Where a file named on the command line goes.
struct HandOff {
    Mode form;        // the form whose file field takes the path
    std::string path; // the field's new text, set even when empty
    bool switchToJoining; // after the field has taken it, once the window is ready for commands
};

struct Position {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// A file chosen in a form's browse dialog: its folder becomes the current directory, as the platform's open
// dialog leaves it, so that a division started next writes its set beside the chosen file.
void EnterFolderOf(const std::string& chosenPath);

class Window {
public:
    explicit Window(settings::Store& settings);

    DivisionForm& division() { return m_division; }
    JoinForm& join() { return m_join; }
    settings::Store& settings() { return m_settings; }

    Mode mode() const { return m_mode; }
    // The mode commands: the shown mode's item is checked and disabled, so its command does nothing.
    CommandState modeCommandState(Mode mode) const;
    // File > Verify set and Repair set: in combining mode, once a file is named there.
    CommandState setCommandState() const;
    // A mode command: shows the other form. Only the form shown decides, not which command called.
    void switchMode();

    // The command line's tail: the whole tail names one path, without one pair of double quotes around it.
    // An info file (.plk in any case) goes to the recombination form and switches to combining mode;
    // anything else, the empty tail too, to the division form.
    static HandOff TakeCommandLine(std::string tail);

    // The text a file field takes from a drop of `paths`: one local file or folder gives its path; none,
    // two or more give nothing, and the field keeps its text.
    static std::optional<std::string> DroppedPath(const std::vector<std::string>& paths);

    // The position stored when the window last closed (0, 0 at first).
    Position storedPosition() const;
    // The window closes at `position`; a minimised window keeps the stored position.
    void storePosition(Position position, bool minimised);

private:
    settings::Store& m_settings;
    DivisionForm m_division;
    JoinForm m_join;
    Mode m_mode = Mode::Dividing;
};

} // namespace pelk::model
