#pragma once

// res/'s tables as the Win32 window takes them: texts in UTF-16, places in dialog units, keys as virtual
// keys, all in pelk::CurrentLanguage(). The one place that knows how res/ spells its data.

#include <string>
#include <vector>

#include "res/dialog_templates.h"

namespace pelk::win32 {

struct ControlData {
    int id;
    res::ControlKind kind;
    unsigned style; // res::ControlStyle bits
    std::wstring text;
    short x, y, cx, cy; // dialog units
};

struct DialogData {
    int id = 0;
    short cx = 0, cy = 0; // dialog units
    std::wstring caption;
    std::wstring fontFace;
    int pointSize = 0;
    bool childForm = false;
    bool japanese = false;
    std::vector<ControlData> controls; // in tab order
};

struct MenuItemData {
    int commandId; // 0: a separator
    std::wstring text;
};

struct PopupData {
    std::wstring text;
    std::vector<MenuItemData> items;
};

struct AcceleratorData {
    unsigned virtualKey;
    bool control, alt, shift;
    int commandId;
};

DialogData LoadDialog(int templateId);
std::vector<PopupData> LoadMainMenu();
std::vector<AcceleratorData> AcceleratorTable();
std::wstring LoadText(int stringId);
// The message pane's text while the menu item `commandId` is highlighted.
std::wstring MenuPrompt(int commandId);
// The main window's own title, the first of the document strings.
std::wstring FrameTitle();

} // namespace pelk::win32
