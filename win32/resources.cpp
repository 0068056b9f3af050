#include "resources.h"

#include "win32/windows_api.h"

#include "language/language.h"
#include "res/menus.h"
#include "res/resource_ids.h"
#include "res/strings.h"
#include "win32/wide.h"

namespace pelk::win32 {
namespace {

std::wstring Wide(const QString& text)
{
    return Widen(text.toStdString());
}

unsigned VirtualKey(Qt::Key key)
{
    switch (key) {
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_F6:
        return VK_F6;
    default:
        return static_cast<unsigned>(key); // digits and letters are their own virtual keys
    }
}

} // namespace

DialogData LoadDialog(int templateId)
{
    const res::DialogTemplate t = res::LoadDialogTemplate(templateId, CurrentLanguage());
    DialogData dialog;
    dialog.id = t.id;
    dialog.cx = static_cast<short>(t.size.width());
    dialog.cy = static_cast<short>(t.size.height());
    dialog.caption = Wide(t.caption);
    dialog.fontFace = Wide(t.fontFamily);
    dialog.pointSize = t.pointSize;
    dialog.childForm = t.childForm;
    dialog.japanese = CurrentLanguage() == Language::Japanese;
    for (const res::ControlTemplate& c : t.controls)
        dialog.controls.push_back({c.id, c.kind, c.style, Wide(c.text), static_cast<short>(c.rect.x()),
                                   static_cast<short>(c.rect.y()), static_cast<short>(c.rect.width()),
                                   static_cast<short>(c.rect.height())});
    return dialog;
}

std::vector<PopupData> LoadMainMenu()
{
    std::vector<PopupData> menu;
    for (const res::PopupMenu& popup : res::LoadMainMenu(CurrentLanguage())) {
        PopupData data{Wide(popup.text), {}};
        for (const res::MenuItem& item : popup.items)
            data.items.push_back({item.commandId, Wide(item.text)});
        menu.push_back(std::move(data));
    }
    return menu;
}

std::vector<AcceleratorData> AcceleratorTable()
{
    std::vector<AcceleratorData> table;
    for (const res::Accelerator& a : res::Accelerators()) {
        const std::uint32_t modifiers = a.key.keyboardModifiers();
        table.push_back({VirtualKey(a.key.key()), (modifiers & Qt::CTRL) != 0, (modifiers & Qt::ALT) != 0,
                         (modifiers & Qt::SHIFT) != 0, a.commandId});
    }
    return table;
}

std::wstring LoadText(int stringId)
{
    return Wide(res::LoadString(stringId, CurrentLanguage()));
}

std::wstring MenuPrompt(int commandId)
{
    return Wide(res::MenuPrompt(commandId, CurrentLanguage()));
}

std::vector<std::wstring> InitialSizeItems()
{
    std::vector<std::wstring> items;
    for (const QString& item : res::InitialSizeItems())
        items.push_back(Wide(item));
    return items;
}

std::wstring FrameTitle()
{
    return Wide(res::DocumentStrings().value(0));
}

} // namespace pelk::win32
