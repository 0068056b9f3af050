#pragma once

// The main menu and the accelerator table, as plain data: texts are UTF-8, keys are named by their
// Windows virtual-key codes (which a Win32 front end uses as they are; ui/ converts them for Qt).

#include <string>
#include <vector>

#include "language/language.h"

namespace pelk::res {

struct MenuItem {
    int commandId = 0; // 0: a separator
    std::string text;  // "&" marks the access key; the key shown beside the item follows a tab
};

struct PopupMenu {
    std::string text;
    std::vector<MenuItem> items;
};

// Menu 128 in `language`: File, View, Help.
std::vector<PopupMenu> LoadMainMenu(Language language);

// Keys by their virtual-key codes: a digit or letter is its ASCII character in upper case.
enum class Key : int {
    Backspace = 0x08,
    Insert = 0x2D,
    Delete = 0x2E,
    Digit1 = '1',
    Digit2 = '2',
    C = 'C',
    N = 'N',
    O = 'O',
    S = 'S',
    V = 'V',
    X = 'X',
    Z = 'Z',
    F6 = 0x75,
};

enum Modifier : unsigned {
    NoModifier = 0,
    Shift = 1u << 0,
    Ctrl = 1u << 1,
    Alt = 1u << 2,
};

struct Accelerator {
    unsigned modifiers; // Modifier flags
    Key key;
    int commandId;
    bool operator==(const Accelerator&) const = default;
};

// Accelerator table 128: fifteen entries, one variant for both languages.
const std::vector<Accelerator>& Accelerators();

} // namespace pelk::res
