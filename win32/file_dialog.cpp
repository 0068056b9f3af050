#include "file_dialog.h"


#include <vector>

#include "res/resource_ids.h"
#include "win32/resources.h"

namespace pelk::win32 {
namespace {

// A filter list of one entry: description, pattern, and the empty entry that ends the list.
std::wstring OneFilter(const std::wstring& description, const std::wstring& pattern)
{
    std::wstring filter = description;
    filter += L'\0';
    filter += pattern;
    filter += L'\0';
    filter += L'\0';
    return filter;
}

// Room for a long path: the dialog refuses a name that does not fit.
constexpr DWORD kPathRoom = 32768;

} // namespace

std::wstring ChooseFileToOpen(HWND owner, const std::wstring& pattern)
{
    std::vector<wchar_t> path(kPathRoom, L'\0');
    const std::wstring filter = OneFilter(pattern, pattern);
    const std::wstring title = LoadText(res::IDS_FRAMEWORK_OPENFILE);
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter.c_str();
    ofn.lpstrFile = path.data();
    ofn.nMaxFile = kPathRoom;
    ofn.lpstrTitle = title.c_str();
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
    if (!GetOpenFileNameW(&ofn))
        return {};
    return path.data();
}

std::wstring ChooseFileToSave(HWND owner, const std::wstring& proposedName)
{
    std::vector<wchar_t> path(kPathRoom, L'\0');
    proposedName.copy(path.data(), kPathRoom - 1);
    const std::wstring filter = OneFilter(LoadText(res::IDS_FRAMEWORK_ALLFILTER), L"*.*");
    const std::wstring title = LoadText(res::IDS_FRAMEWORK_SAVEFILE);
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter.c_str();
    ofn.lpstrFile = path.data();
    ofn.nMaxFile = kPathRoom;
    ofn.lpstrTitle = title.c_str();
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
    if (!GetSaveFileNameW(&ofn))
        return {};
    return path.data();
}

} // namespace pelk::win32
