#pragma once

// The division form: the user names a source file, sees the base name its pieces will get, picks a piece
// size, chooses whether a join batch file is written, and divides. A view of model::DivisionForm.

#include "model/division_form.h"
#include "win32/run_form_view.h"

namespace pelk::win32 {

class CBUNView final : public CRunFormView {
public:
    CBUNView(model::DivisionForm& form, HWND frame);

    void OnInitialUpdate() override;
    // Shows the model's size list again, the selection as the model holds it.
    void showSizeList();

private:
    void OnChangeFile(const std::string& path) override;
    // The set of a file of another name (photo.jpg's where photo.png is divided) is replaced only when the
    // user says so; No is the default.
    void OnExecute() override;
    bool OnControl(int id, int code) override;

    model::DivisionForm& m_form;
};

} // namespace pelk::win32
