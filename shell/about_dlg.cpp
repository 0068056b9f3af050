/*
 * Builds the dialog from its template first, because the OK button connected to accept() comes
 * from that template.
 */
#include "about_dlg.h"

#include <QPushButton>

#include "res/resource_ids.h"
#include "ui/dialog_builder.h"

namespace pelk {

CAboutDlg::CAboutDlg(QWidget* owner) : QDialog(owner)
{
    BuildModalDialog(res::IDD_ABOUTBOX, QStringLiteral("IDD_ABOUTBOX"), this);
    connect(Control<QPushButton>(this, res::IDOK), &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace pelk
