/*
 * Fills a read-out dialog with the given lines, each escaped on its own before the line breaks are
 * put between them.
 */
#include "details_dlg.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include "engine/messages/display_text.h"
#include "res/resource_ids.h"
#include "ui/dialog_builder.h"

namespace pelk {

CDetailsDlg::CDetailsDlg(const std::vector<std::string>& lines, QWidget* owner) : QDialog(owner)
{
    BuildModalDialog(res::IDD_DETAILS, QStringLiteral("IDD_DETAILS"), this);
    // Looked up after the build, which is what puts the controls into the dialog.
    m_editLines = Control<QPlainTextEdit>(this, res::IDC_DETAILS);
    QStringList shown;
    for (const std::string& line : lines)
        shown << QString::fromStdString(EscapedForDisplay(line)); // names from the folder, shown safely
    m_editLines->setPlainText(shown.join(u'\n'));
    connect(Control<QPushButton>(this, res::IDOK), &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace pelk
