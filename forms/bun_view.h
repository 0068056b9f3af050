#pragma once

// The division form's view: the user names a source file, sees the base name its pieces will get, picks a
// piece size, chooses whether a join batch file is written, and divides. The state and rules are the
// model's (model/division_form.h); the view shows them and hands it every action.

#include <cstdint>
#include <memory>

#include "forms/run_form_view.h"
#include "model/division_form.h"

class QCheckBox;
class QComboBox;

namespace pelk {

class CBUNView : public CRunFormView {
    Q_OBJECT
public:
    // A view of its own form, on the program's settings.
    explicit CBUNView(QWidget* parent = nullptr);
    // A view of `form`, which outlives it.
    CBUNView(model::DivisionForm& form, QWidget* parent);

    model::DivisionForm& form() { return m_form; }

    void OnInitialUpdate() override;

    void OnChangeBunFile();
    void OnSelEndOkSize(int index);
    // The piece-size dialog was confirmed with `size`: the fourth item shows it, the selection stays.
    void OnUserSize(std::uint32_t size);
    // The one place the division engine is run.
    void OnExecute() override;

protected:
    void DoDataExchange(bool saveAndValidate) override;

private:
    CBUNView(std::unique_ptr<model::DivisionForm> ownForm, model::DivisionForm* form, QWidget* parent);
    // Shows the model's size list and selection.
    void showSizeList();

    std::unique_ptr<model::DivisionForm> m_ownForm;
    model::DivisionForm& m_form;
    QComboBox* m_comboSize;
    QCheckBox* m_checkMakeBatch;
};

} // namespace pelk
