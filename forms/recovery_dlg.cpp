/*
 * Passes the recovery amount between the division form and one line edit. The constructor fills
 * the field from the form's text and OK hands the typed text back; the form alone judges and
 * stores it, so this dialog keeps no amount of its own.
 */
#include "recovery_dlg.h"

#include <QLineEdit>
#include <QPushButton>

#include "model/division_form.h"
#include "res/resource_ids.h"
#include "ui/dialog_builder.h"
#include "ui/message_box.h"
#include "ui/resource_text.h"

namespace pelk {

CRecoveryDlg::CRecoveryDlg(model::DivisionForm& form, QWidget* owner) : QDialog(owner), m_form(form)
{
    BuildModalDialog(res::IDD_RECOVERY, QStringLiteral("IDD_RECOVERY"), this);
    m_editAmount = Control<QLineEdit>(this, res::IDC_RECOVERY);
    m_editAmount->setText(QString::fromStdString(m_form.recoveryText()));
    m_editAmount->selectAll();
    m_editAmount->setFocus();
    connect(Control<QPushButton>(this, res::IDOK), &QPushButton::clicked, this, &CRecoveryDlg::OnOK);
    connect(Control<QPushButton>(this, res::IDCANCEL), &QPushButton::clicked, this, &QDialog::reject);
}

void CRecoveryDlg::OnOK()
{
    if (m_form.setRecoveryText(m_editAmount->text().toStdString())) {
        accept();
        return;
    }
    MessageBox::Warning(this, ResourceString(res::IDS_BAD_RECOVERY));
    // The refused text stays in the field, selected, so that typing replaces it.
    m_editAmount->setFocus();
    m_editAmount->selectAll();
}

} // namespace pelk
