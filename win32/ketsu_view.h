#pragma once

// The recombination form: the user names an info file or a set's first piece, sees the name of the file
// it rebuilds, and joins; File > Verify set and Repair set run on the set it names. A view of
// model::JoinForm.

#include "model/join_form.h"
#include "win32/run_form_view.h"

namespace pelk::win32 {

class CKETSUView final : public CRunFormView {
public:
    CKETSUView(model::JoinForm& form, HWND frame);

    // File > Verify set, File > Repair set: the run's verdict on the status line, then its lines in the
    // details dialog.
    void OnVerify();
    void OnRepair();

private:
    void OnChangeFile(const std::string& path) override;
    void OnExecute() override;
    void showDetails();

    model::JoinForm& m_form;
};

} // namespace pelk::win32
