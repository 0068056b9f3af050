/*
 * Reads a dialog field's text and puts the user back into the field.
 */
#include "edit_field.h"

#include "res/resource_ids.h"
#include "win32/resources.h"

namespace pelk::win32 {

std::wstring FieldText(HWND field)
{
    // GetWindowTextW counts the terminating zero in its room, hence the one more; the resize then
    // keeps just what was copied.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(field)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(field, text.data(), static_cast<int>(text.size()))));
    return text;
}

void SelectField(HWND field)
{
    SetFocus(field);
    SendMessageW(field, EM_SETSEL, 0, -1);
}

void RefuseField(HWND dialog, HWND field, int textId)
{
    MessageBoxW(dialog, LoadText(textId).c_str(), LoadText(res::IDS_APP_TITLE).c_str(), MB_OK | MB_ICONWARNING);
    SelectField(field);
}

} // namespace pelk::win32
