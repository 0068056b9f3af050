#include "file_dialog.h"


#include <vector>

#include "res/resource_ids.h"
#include "win32/resources.h"

namespace pelk::win32 {
namespace {

// The dialog's filter list: each entry's description and patterns, then the empty entry that ends it.
std::wstring FilterList(const std::vector<FileFilter>& filters)
{
    std::wstring list;
    for (const FileFilter& filter : filters) {
        list += filter.description;
        list += L'\0';
        list += filter.patterns;
        list += L'\0';
    }
    list += L'\0';
    return list;
}

// Room for a long path: the dialog refuses a name that does not fit.
constexpr DWORD kPathRoom = 32768;

} // namespace

std::wstring ChooseFileToOpen(HWND owner, const std::vector<FileFilter>& filters)
{
    std::vector<wchar_t> path(kPathRoom, L'\0');
    const std::wstring filter = FilterList(filters);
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
    const std::wstring filter = FilterList({{LoadText(res::IDS_FRAMEWORK_ALLFILTER), L"*.*"}});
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
