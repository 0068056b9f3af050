/*
 * Shows a list of lines as one text in a modal dialog. ShowDetails() passes the vector's address
 * as the dialog's init parameter, and the procedure joins the lines on WM_INITDIALOG; the vector
 * is not used after that.
 */
#include "details_dlg.h"

#include "engine/messages/display_text.h"
#include "res/resource_ids.h"
#include "win32/dialog_template.h"
#include "win32/resources.h"
#include "win32/wide.h"

namespace pelk::win32 {
namespace {

INT_PTR CALLBACK DetailsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        // The address is still good here, because DialogBoxIndirectParamW returns only after the
        // dialog has ended and the caller's vector lives through that call.
        const auto& lines = *reinterpret_cast<const std::vector<std::string>*>(lParam);
        std::wstring text;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // The break goes before every line but the first, so the text does not end in an empty
            // line.
            if (i > 0)
                text += L"\r\n";                        // an edit field's line break
            text += Widen(EscapedForDisplay(lines[i])); // names from the folder, shown safely
        }
        SetDlgItemTextW(dialog, res::IDC_DETAILS, text.c_str());
        SetFocus(GetDlgItem(dialog, res::IDOK));
        return FALSE; // the focus is set: nothing selected, Enter is OK's
    }
    if (message == WM_COMMAND && (LOWORD(wParam) == res::IDOK || LOWORD(wParam) == res::IDCANCEL)) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

} // namespace

void ShowDetails(HWND owner, const std::vector<std::string>& lines)
{
    const DialogTemplateBuffer buffer(LoadDialog(res::IDD_DETAILS));
    DialogBoxIndirectParamW(GetModuleHandleW(nullptr), buffer.get(), owner, DetailsProc,
                            reinterpret_cast<LPARAM>(&lines));
}

} // namespace pelk::win32
