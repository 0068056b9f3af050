/*
 * Carries one number from m_nUserSize into a line edit and back. DoDataExchange serves both
 * directions: OnInitDialog calls it with false to fill the field, OnOK with true to read it. The
 * owner reads m_nUserSize once the dialog was accepted.
 */
#include "size_dlg.h"

#include <QLineEdit>
#include <QPushButton>

#include "forms/unsigned_field.h"
#include "res/resource_ids.h"
#include "res/strings.h"
#include "ui/resource_text.h"
#include "ui/dialog_builder.h"
#include "ui/message_box.h"

namespace pelk {

CSizeDlg::CSizeDlg(std::uint32_t userSize, QWidget* owner) : QDialog(owner), m_nUserSize(userSize)
{
    BuildModalDialog(res::IDD_SIZE, QStringLiteral("IDD_SIZE"), this);
    m_editUserSize = Control<QLineEdit>(this, res::IDC_USERSIZE);
    connect(Control<QPushButton>(this, res::IDOK), &QPushButton::clicked, this, &CSizeDlg::OnOK);
    connect(Control<QPushButton>(this, res::IDCANCEL), &QPushButton::clicked, this, &QDialog::reject);
    // Comes last because it writes to the edit control looked up above.
    OnInitDialog();
}

void CSizeDlg::OnInitDialog()
{
    DoDataExchange(false);
    m_editUserSize->setFocus(); // taken when the dialog shows
}

bool CSizeDlg::DoDataExchange(bool saveAndValidate)
{
    if (!saveAndValidate) {
        m_editUserSize->setText(QString::number(m_nUserSize));
        return true;
    }
    const std::optional<std::uint32_t> value = ReadUnsignedField(m_editUserSize->text());
    if (!value) {
        MessageBox::Warning(this, ResourceString(res::IDS_FRAMEWORK_PARSE_UINT));
        m_editUserSize->setFocus();
        m_editUserSize->selectAll();
        return false;
    }
    // A 0 is stored here as well and turned down only afterwards in OnOK, so the member counts
    // only after an accepted dialog.
    m_nUserSize = *value;
    return true;
}

void CSizeDlg::OnOK()
{
    if (!DoDataExchange(true))
        return;
    if (m_nUserSize == 0)
        return; // no piece size: the dialog stays open without a word
    accept();
}

} // namespace pelk
