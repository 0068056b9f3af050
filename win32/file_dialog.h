#pragma once

// The system's common file dialogs.

#include <string>

#include "win32/windows_api.h"

namespace pelk::win32 {

// Lets the user choose an existing file; `pattern` is the dialog's one filter entry, shown as itself.
// Returns the full path, empty on cancel. (Windows's dialog moves the current directory to the file's
// folder and Wine's does not; the window model moves it for both.)
std::wstring ChooseFileToOpen(HWND owner, const std::wstring& pattern);

// Asks for a name to save under, proposing `proposedName`; empty on cancel.
std::wstring ChooseFileToSave(HWND owner, const std::wstring& proposedName);

} // namespace pelk::win32
