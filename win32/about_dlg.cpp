/*
 * Runs the About box as a modal dialog built from an in-memory template; its procedure sets the
 * icon and ends the dialog on OK or Cancel.
 */
#include "about_dlg.h"

#include "res/resource_ids.h"
#include "win32/dialog_template.h"
#include "win32/icons.h"
#include "win32/resources.h"

namespace pelk::win32 {
namespace {

INT_PTR CALLBACK AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG) {
        SendDlgItemMessageW(dialog, res::IDC_ABOUT_ICON, STM_SETICON, reinterpret_cast<WPARAM>(ApplicationIcon(true)),
                            0);
        return TRUE;
    }
    // The dialog manager turns Esc and the close box into an IDCANCEL command, so this one test
    // serves them too.
    if (message == WM_COMMAND && (LOWORD(wParam) == res::IDOK || LOWORD(wParam) == res::IDCANCEL)) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

} // namespace

void ShowAboutBox(HWND owner)
{
    const DialogTemplateBuffer buffer(LoadDialog(res::IDD_ABOUTBOX));
    DialogBoxIndirectParamW(GetModuleHandleW(nullptr), buffer.get(), owner, AboutProc, 0);
}

} // namespace pelk::win32
