#pragma once

// The recovery-files dialog: how many lost pieces the recovery files of the next divisions can rebuild, as
// a count or a percentage, 0 for none. OK closes it only for an amount the division form takes; anything
// else is refused with a message box and the dialog stays open.

#include "model/division_form.h"
#include "win32/windows_api.h"

namespace pelk::win32 {

class CRecoveryDlg {
public:
    explicit CRecoveryDlg(model::DivisionForm& form) : m_form(form) {}

    // Shows the dialog modally over `owner`, with the form's amount selected in the field; true when it
    // ended with OK, the form then holding the new amount.
    bool DoModal(HWND owner);

private:
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    void OnOK(HWND dialog);

    model::DivisionForm& m_form;
};

} // namespace pelk::win32
