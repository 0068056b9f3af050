#pragma once

// The system's common file dialogs.

#include <string>
#include <vector>

#include "win32/windows_api.h"

namespace pelk::win32 {

// One entry of an open dialog's filter list: what it shows, and its patterns separated by ';'.
struct FileFilter {
    std::wstring description;
    std::wstring patterns;
};

// Lets the user choose an existing file, `filters` listed and the first chosen. Returns the full path,
// empty on cancel. (Windows's dialog moves the current directory to the file's folder and Wine's does not;
// the window model moves it for both.)
std::wstring ChooseFileToOpen(HWND owner, const std::vector<FileFilter>& filters);

// Asks for a name to save under, proposing `proposedName`; empty on cancel.
std::wstring ChooseFileToSave(HWND owner, const std::wstring& proposedName);

} // namespace pelk::win32
