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

// The path the common dialog `show` (the open or the save one) answers, titled by the string `title`,
// starting from `proposedName`; empty on Cancel.
std::wstring AskForPath(HWND owner, const std::vector<FileFilter>& filters, int title, const std::wstring& proposedName,
                        DWORD flags, BOOL(WINAPI* show)(LPOPENFILENAMEW))
{
    std::vector<wchar_t> path(kPathRoom, L'\0');
    proposedName.copy(path.data(), kPathRoom - 1);
    const std::wstring filter = FilterList(filters);
    const std::wstring caption = LoadText(title);
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter.c_str();
    ofn.lpstrFile = path.data();
    ofn.nMaxFile = kPathRoom;
    ofn.lpstrTitle = caption.c_str();
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | flags;
    if (!show(&ofn))
        return {};
    return path.data();
}

} // namespace

std::wstring ChooseFileToOpen(HWND owner, const std::vector<FileFilter>& filters)
{
    return AskForPath(owner, filters, res::IDS_FRAMEWORK_OPENFILE, {}, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST,
                      GetOpenFileNameW);
}

std::wstring ChooseFileToSave(HWND owner, const std::wstring& proposedName)
{
    return AskForPath(owner, {{LoadText(res::IDS_FRAMEWORK_ALLFILTER), L"*.*"}}, res::IDS_FRAMEWORK_SAVEFILE,
                      proposedName, OFN_PATHMUSTEXIST, GetSaveFileNameW);
}

} // namespace pelk::win32
