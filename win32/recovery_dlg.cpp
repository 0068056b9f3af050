/*
 * Runs a modal dialog that edits one text of the division form. The dialog procedure is static, so
 * the object's address travels as the creation parameter and is kept in the window's user data for
 * later messages. The form is written only through OK, and its own check of the text decides
 * whether the dialog ends.
 */
#include "recovery_dlg.h"

#include <string>

#include "res/resource_ids.h"
#include "win32/dialog_template.h"
#include "win32/edit_field.h"
#include "win32/resources.h"
#include "win32/wide.h"

namespace pelk::win32 {

bool CRecoveryDlg::DoModal(HWND owner)
{
    const DialogTemplateBuffer buffer(LoadDialog(res::IDD_RECOVERY));
    // Comparing with IDOK also makes a dialog that could not be created, reported as 0 or -1,
    // count as not accepted.
    return DialogBoxIndirectParamW(GetModuleHandleW(nullptr), buffer.get(), owner, DialogProc,
                                   reinterpret_cast<LPARAM>(this)) == res::IDOK;
}

INT_PTR CALLBACK CRecoveryDlg::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        const auto* self = reinterpret_cast<CRecoveryDlg*>(lParam);
        HWND field = GetDlgItem(dialog, res::IDC_RECOVERY);
        SetWindowTextW(field, Widen(self->m_form.recoveryText()).c_str());
        SelectField(field);
        return FALSE; // the focus is set
    }
    auto* self = reinterpret_cast<CRecoveryDlg*>(GetWindowLongPtrW(dialog, DWLP_USER));
    // Messages such as WM_SETFONT can arrive before WM_INITDIALOG has stored the pointer, so it
    // may still be null here.
    if (self == nullptr || message != WM_COMMAND)
        return FALSE;
    switch (LOWORD(wParam)) {
    case res::IDOK:
        self->OnOK(dialog);
        return TRUE;
    case res::IDCANCEL: // Cancel, Esc and the close box change nothing
        EndDialog(dialog, res::IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

void CRecoveryDlg::OnOK(HWND dialog)
{
    HWND field = GetDlgItem(dialog, res::IDC_RECOVERY);
    if (m_form.setRecoveryText(Narrow(FieldText(field)))) {
        EndDialog(dialog, res::IDOK);
        return;
    }
    RefuseField(dialog, field, res::IDS_BAD_RECOVERY);
}

} // namespace pelk::win32
