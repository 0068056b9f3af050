#pragma once

// The recombination form's view: the user names an info file, the form reads it at once and shows the name
// of the file that will be rebuilt, and its execute button joins the pieces that lie beside the info file.
// The state and rules are the model's (model/join_form.h); the view shows them and hands it every action.

#include <cstdint>
#include <memory>

#include "forms/run_form_view.h"
#include "model/join_form.h"

namespace pelk {

class CKETSUView : public CRunFormView {
    Q_OBJECT
public:
    // A view of its own form.
    explicit CKETSUView(QWidget* parent = nullptr);
    // A view of `form`, which outlives it.
    CKETSUView(model::JoinForm& form, QWidget* parent);

    model::JoinForm& form() { return m_form; }
    std::int32_t pieceCount() const { return m_form.pieceCount(); }

    void OnChangeKetsuFile();
    // The one place the recombination engine is run.
    void OnExecute() override;
    // File > Verify set, File > Repair set: the run's verdict on the status line, then its lines in the
    // details dialog.
    void OnVerify();
    void OnRepair();

private:
    CKETSUView(std::unique_ptr<model::JoinForm> ownForm, model::JoinForm* form, QWidget* parent);

    std::unique_ptr<model::JoinForm> m_ownForm;
    model::JoinForm& m_form;
};

} // namespace pelk
