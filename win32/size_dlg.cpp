#include "size_dlg.h"

#include <string>

#include "model/field_text.h"
#include "res/resource_ids.h"
#include "win32/dialog_template.h"
#include "win32/edit_field.h"
#include "win32/resources.h"
#include "win32/wide.h"

namespace pelk::win32 {

bool CSizeDlg::DoModal(HWND owner)
{
    const DialogTemplateBuffer buffer(LoadDialog(res::IDD_SIZE));
    return DialogBoxIndirectParamW(GetModuleHandleW(nullptr), buffer.get(), owner, DialogProc,
                                   reinterpret_cast<LPARAM>(this)) == res::IDOK;
}

INT_PTR CALLBACK CSizeDlg::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        const auto* self = reinterpret_cast<CSizeDlg*>(lParam);
        SetDlgItemTextW(dialog, res::IDC_USERSIZE, std::to_wstring(self->m_nUserSize).c_str());
        SetFocus(GetDlgItem(dialog, res::IDC_USERSIZE));
        return FALSE; // the focus is set
    }
    auto* self = reinterpret_cast<CSizeDlg*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (self == nullptr || message != WM_COMMAND)
        return FALSE;
    switch (LOWORD(wParam)) {
    case res::IDOK:
        self->OnOK(dialog);
        return TRUE;
    case res::IDCANCEL: // Cancel, Esc and the close box read nothing
        EndDialog(dialog, res::IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

void CSizeDlg::OnOK(HWND dialog)
{
    HWND field = GetDlgItem(dialog, res::IDC_USERSIZE);
    const std::optional<std::uint32_t> number = model::ReadUnsignedField(Narrow(FieldText(field)));
    if (!number) {
        RefuseField(dialog, field, res::IDS_FRAMEWORK_PARSE_UINT);
        return;
    }
    m_nUserSize = *number;
    if (m_nUserSize == 0)
        return; // stays open, with 0 in the field
    EndDialog(dialog, res::IDOK);
}

} // namespace pelk::win32
