#include "about_dlg.h"

#include <QPushButton>

#include "res/resource_ids.h"
#include "shell/dialog_builder.h"

namespace pelk {

CAboutDlg::CAboutDlg(QWidget* owner) : QDialog(owner)
{
    const res::DialogTemplate dialogTemplate = res::LoadDialogTemplate(res::IDD_ABOUTBOX);
    setObjectName(QStringLiteral("IDD_ABOUTBOX"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(dialogTemplate.caption);
    const DialogUnits units = BuildDialog(dialogTemplate, this);
    setFixedSize(units.toPixels(dialogTemplate.size));
    connect(Control<QPushButton>(this, res::IDOK), &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace pelk
