#include "ketsu_view.h"

#include "res/resource_ids.h"

namespace pelk::win32 {

CKETSUView::CKETSUView(model::JoinForm& form, HWND frame)
    : CRunFormView(res::IDD_KETSU_FORM, res::IDC_KETSU_FILE, L"*.PLK", frame)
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

model::RunJob CKETSUView::executeJob()
{
    return m_form.executeJob();
}

} // namespace pelk::win32
