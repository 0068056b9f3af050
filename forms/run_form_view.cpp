/*
 * Wires a form's browse and execute buttons and runs its job against the form's own status line
 * and bars. The constructor looks the controls up once, after the base class has been given the
 * template, and the other methods use the kept pointers. A derived form supplies OnExecute, which
 * can hand its job to runAndShow.
 */
#include "run_form_view.h"

#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "forms/background_run.h"
#include "forms/run_display.h"
#include "model/run_report.h"
#include "model/window.h"
#include "res/resource_ids.h"
#include "res/strings.h"
#include "ui/resource_text.h"
#include "ui/file_dialog.h"

namespace pelk {

CRunFormView::CRunFormView(int templateId, int fileId, QString filter, QWidget* parent)
    : CFormView(templateId, parent)
    , m_editFile(Control<CDropEdit>(this, fileId))
    , m_editOutName(Control<CPathEdit>(this, res::IDC_OUTNAME))
    , m_filter(std::move(filter))
    , m_progressTotal(Control<QProgressBar>(this, res::IDC_PROGRESS_TOTAL))
    , m_progressPiece(Control<QProgressBar>(this, res::IDC_PROGRESS_PIECE))
    , m_labelStatus(Control<QLabel>(this, res::IDC_STATUS))
{
    connect(Control<QPushButton>(this, res::IDC_REF), &QPushButton::clicked, this, &CRunFormView::OnRef);
    connect(Control<QPushButton>(this, res::IDC_EXECUTE), &QPushButton::clicked, this, [this] { OnExecute(); });
}

QString CRunFormView::statusText() const
{
    return m_labelStatus->text();
}

void CRunFormView::OnRef()
{
    const QString chosen = FileDialog::GetOpenFileName(this, ResourceString(res::IDS_FRAMEWORK_OPENFILE), m_filter);
    if (chosen.isEmpty())
        return;
    const QByteArray path = QFile::encodeName(chosen);
    // The folder is entered before the field changes, so the change handler already works in the
    // new current directory.
    model::EnterFolderOf(path.toStdString());
    m_editFile->SetPath(path);
    m_labelStatus->clear(); // what the last run or refusal said is not about the file now chosen
}

void CRunFormView::OnFileOpen()
{
    QMetaObject::invokeMethod(this, &CRunFormView::OnRef, Qt::QueuedConnection);
}

void CRunFormView::runAndShow(const model::RunJob& job)
{
    RunReport report;
    // Declared after the report it refers to, so it is destroyed first, while the report still
    // exists.
    RunDisplay display(report, *m_labelStatus, *m_progressTotal, *m_progressPiece);
    RunInBackground(job, report, display);
    Q_EMIT runEnded();
}

} // namespace pelk
