#pragma once

// The dialog templates of both languages: every control's id, kind, text, style and place, in dialog units of
// the template's font (a horizontal unit is a quarter of the font's average character width, a vertical one an
// eighth of its height). Plain data: each front end's dialog kit (ui/ for Qt) turns a template into its own
// controls. Texts are UTF-8; "&" marks an access key.

#include <string>
#include <vector>

#include "language/language.h"

namespace pelk::res {

// In dialog units.
struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Rect&) const = default;
};

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

enum class ControlKind { Static, Edit, PushButton, ComboBox, ProgressBar, CheckBox, Icon };

// Styles that change what a control does; combine with |.
enum ControlStyle : unsigned {
    NoStyle = 0,
    TabStop = 1u << 0,
    Border = 1u << 1,
    ReadOnly = 1u << 2,
    AutoHScroll = 1u << 3,
    AcceptFiles = 1u << 4,   // the edit field takes a dropped file
    DefaultButton = 1u << 5,
    NoPrefix = 1u << 6,      // an "&" shows as itself
    DigitsOnly = 1u << 7,    // the edit field accepts typed digits only
    VScroll = 1u << 8,
    Multiline = 1u << 9,     // the edit field holds lines, and scrolls up and down
};

struct ControlTemplate {
    int id;            // IDC_STATIC for labels
    const char* name;  // the id's name, e.g. "IDC_BUN_FILE"; the widget's objectName
    ControlKind kind;
    std::string text;
    Rect rect;
    unsigned style;
};

struct DialogTemplate {
    int id = 0;              // 0: no such template
    Size size;
    std::string caption;     // empty for the forms, which are child windows
    std::string fontFamily;
    int pointSize = 0;
    bool childForm = false;  // a form that fills the main window, without caption or border
    std::vector<ControlTemplate> controls; // in tab order
};

// Template `id` (IDD_ABOUTBOX, IDD_BUN_FORM, IDD_KETSU_FORM, IDD_SIZE) in `language`.
DialogTemplate LoadDialogTemplate(int id, Language language);
DialogTemplate LoadDialogTemplate(int id); // in pelk::CurrentLanguage()

} // namespace pelk::res
