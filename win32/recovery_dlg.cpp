#include "recovery_dlg.h"

#include <string>

#include "res/resource_ids.h"
#include "win32/dialog_template.h"
#include "win32/resources.h"
#include "win32/wide.h"

namespace pelk::win32 {

bool CRecoveryDlg::DoModal(HWND owner)
{
    const DialogTemplateBuffer buffer(LoadDialog(res::IDD_RECOVERY));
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
        SetFocus(field);
        SendMessageW(field, EM_SETSEL, 0, -1);
        return FALSE; // the focus is set
    }
    auto* self = reinterpret_cast<CRecoveryDlg*>(GetWindowLongPtrW(dialog, DWLP_USER));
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
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(field)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(field, text.data(), static_cast<int>(text.size()))));
    if (m_form.setRecoveryText(Narrow(text))) {
        EndDialog(dialog, res::IDOK);
        return;
    }
    MessageBoxW(dialog, LoadText(res::IDS_BAD_RECOVERY).c_str(), LoadText(res::IDS_APP_TITLE).c_str(),
                MB_OK | MB_ICONWARNING);
    SetFocus(field);
    SendMessageW(field, EM_SETSEL, 0, -1);
}

} // namespace pelk::win32
