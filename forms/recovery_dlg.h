#pragma once

// The recovery-files dialog: how many lost pieces the recovery files of the next divisions can rebuild, as
// a count or a percentage, 0 for none. OK closes it only for an amount the division form takes; anything
// else is refused with a message box and the dialog stays open.

#include <QDialog>

class QLineEdit;

namespace pelk {
namespace model {
class DivisionForm;
}

class CRecoveryDlg : public QDialog {
    Q_OBJECT
public:
    // Opens showing `form`'s amount, with the focus in the field and its text selected.
    explicit CRecoveryDlg(model::DivisionForm& form, QWidget* owner = nullptr);

    QLineEdit& amountEdit() { return *m_editAmount; }

private:
    void OnOK();

    model::DivisionForm& m_form;
    QLineEdit* m_editAmount;
};

} // namespace pelk
