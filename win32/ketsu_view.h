#pragma once

// The recombination form: the user names an info file, sees the name of the file it rebuilds, and joins.
// A view of model::JoinForm.

#include "model/join_form.h"
#include "win32/run_form_view.h"

namespace pelk::win32 {

class CKETSUView final : public CRunFormView {
public:
    CKETSUView(model::JoinForm& form, HWND frame);

private:
    void OnChangeFile(const std::string& path) override;
    model::RunJob executeJob() override;

    model::JoinForm& m_form;
};

} // namespace pelk::win32
