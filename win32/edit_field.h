#pragma once

// A dialog's edit field: its text, and sending the user back to it after a wrong entry.

#include <string>

#include "win32/windows_api.h"

namespace pelk::win32 {

std::wstring FieldText(HWND field);
// The focus in `field`, its whole text selected, as a dialog opens or after a wrong entry.
void SelectField(HWND field);
// Warns with the string `textId` over `dialog`, titled as every message box is, then selects `field`.
void RefuseField(HWND dialog, HWND field, int textId);

} // namespace pelk::win32
