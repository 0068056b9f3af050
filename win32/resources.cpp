/*
 * Converts the resource tables into the structures the window code uses, widening every text on
 * the way. Each call builds a fresh result that the caller owns, and nothing is cached here. Where
 * a table depends on the language, the current one is asked for during the call, so results loaded
 * earlier keep the language they were loaded in.
 */
#include "resources.h"

#include "language/language.h"
#include "res/menus.h"
#include "res/resource_ids.h"
#include "res/strings.h"
#include "win32/wide.h"

namespace pelk::win32 {

// Coordinates are narrowed to short, so the template's values must fit in 16 bits. Controls keep
// the template's order.
DialogData LoadDialog(int templateId)
{
    const res::DialogTemplate t = res::LoadDialogTemplate(templateId, CurrentLanguage());
    DialogData dialog;
    dialog.id = t.id;
    dialog.cx = static_cast<short>(t.size.width);
    dialog.cy = static_cast<short>(t.size.height);
    dialog.caption = Widen(t.caption);
    dialog.fontFace = Widen(t.fontFamily);
    dialog.pointSize = t.pointSize;
    dialog.childForm = t.childForm;
    dialog.japanese = CurrentLanguage() == Language::Japanese;
    for (const res::ControlTemplate& c : t.controls)
        dialog.controls.push_back({c.id, c.kind, c.style, Widen(c.text), static_cast<short>(c.rect.x),
                                   static_cast<short>(c.rect.y), static_cast<short>(c.rect.width),
                                   static_cast<short>(c.rect.height)});
    return dialog;
}

std::vector<PopupData> LoadMainMenu()
{
    std::vector<PopupData> menu;
    for (const res::PopupMenu& popup : res::LoadMainMenu(CurrentLanguage())) {
        // Starts with an empty item list, so a popup without items still appears in the menu.
        PopupData data{Widen(popup.text), {}};
        for (const res::MenuItem& item : popup.items)
            data.items.push_back({item.commandId, Widen(item.text)});
        menu.push_back(std::move(data));
    }
    return menu;
}

std::vector<AcceleratorData> AcceleratorTable()
{
    // res/ names keys by their virtual-key codes.
    std::vector<AcceleratorData> table;
    // Each modifier bit is tested separately: Ctrl and Shift together give control and shift true
    // and alt false.
    for (const res::Accelerator& a : res::Accelerators())
        table.push_back({static_cast<unsigned>(a.key), (a.modifiers & res::Ctrl) != 0, (a.modifiers & res::Alt) != 0,
                         (a.modifiers & res::Shift) != 0, a.commandId});
    return table;
}

std::wstring LoadText(int stringId)
{
    return Widen(res::LoadString(stringId, CurrentLanguage()));
}

std::wstring MenuPrompt(int commandId)
{
    return Widen(res::MenuPrompt(commandId, CurrentLanguage()));
}

// Takes no language, unlike the other texts, and gives an empty title when there are no document
// strings, since front() needs at least one element.
std::wstring FrameTitle()
{
    const std::vector<std::string> fields = res::DocumentStrings();
    return fields.empty() ? std::wstring() : Widen(fields.front());
}

} // namespace pelk::win32
