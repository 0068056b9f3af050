#include "ketsu_view.h"

#include "res/resource_ids.h"
#include "win32/details_dlg.h"
#include "win32/wide.h"

namespace pelk::win32 {
namespace {

// A pattern as the system's dialog takes it: its names are matched without regard to case, so a class of
// the two cases of one letter ("[pP]") is that letter.
std::wstring SystemPattern(const std::string& pattern)
{
    std::string result;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const std::size_t close = pattern[i] == '[' ? pattern.find(']', i) : std::string::npos;
        if (close != std::string::npos && close > i + 1) {
            result += pattern[i + 1];
            i = close;
        } else {
            result += pattern[i];
        }
    }
    return Widen(result);
}

std::vector<FileFilter> BrowseFilters()
{
    std::vector<FileFilter> filters;
    for (const model::JoinForm::BrowseFilter& filter : model::JoinForm::BrowseFilters()) {
        std::wstring patterns;
        for (const std::string& pattern : filter.patterns)
            patterns += (patterns.empty() ? L"" : L";") + SystemPattern(pattern);
        filters.push_back({Widen(filter.name), patterns});
    }
    return filters;
}

} // namespace

CKETSUView::CKETSUView(model::JoinForm& form, HWND frame)
    : CRunFormView(res::IDD_KETSU_FORM, res::IDC_KETSU_FILE, BrowseFilters(), frame)
    , m_form(form)
{
}

void CKETSUView::OnChangeFile(const std::string& path)
{
    const bool emptied = m_form.setInfoPath(path);
    setText(res::IDC_OUTNAME, m_form.targetName());
    // Emptying the field hands the model an empty path once more, which changes nothing.
    if (emptied && !path.empty())
        setText(res::IDC_KETSU_FILE, {});
}

void CKETSUView::OnExecute()
{
    startRun(m_form.executeJob());
}

void CKETSUView::OnVerify()
{
    startRun(m_form.verifyJob(), [this] { showDetails(); });
}

void CKETSUView::OnRepair()
{
    startRun(m_form.repairJob(), [this] { showDetails(); });
}

void CKETSUView::showDetails()
{
    ShowDetails(GetParent(hwnd()), m_form.runLines());
}

} // namespace pelk::win32
