#pragma once

// What the two mode forms share: a file field that the browse button ("ref", File > Open) fills, a name
// field, the status line and two progress bars that a run of the form's engine reports on, and the execute
// button that starts the run.

#include <QString>

#include "model/run_job.h"
#include "ui/drop_edit.h"
#include "ui/form_view.h"

class QLabel;
class QProgressBar;

namespace pelk {

class CRunFormView : public CFormView {
    Q_OBJECT
public:
    // `fileId` names the form's file field, `filter` the browse dialog's one filter entry.
    CRunFormView(int templateId, int fileId, QString filter, QWidget* parent);

    // The file field; setting its text runs the form's change handler.
    CDropEdit& fileEdit() { return *m_editFile; }
    QString statusText() const;

    // Lets the user choose an existing file for the file field. After OK the chosen file's folder becomes
    // the current directory (model::EnterFolderOf), then the field takes the file's full path. Cancel
    // changes nothing.
    void OnRef();
    // File > Open, Ctrl+O: the browse dialog opens once the menu command has finished.
    void OnFileOpen();
    // Runs the form's engine with the form's values; returns when the run has ended.
    virtual void OnExecute() = 0;

Q_SIGNALS:
    // A run of this form has ended and shown its outcome.
    void runEnded();

protected:
    // Runs `job` off the interface thread, reporting on the status line and the bars; returns once it has
    // ended. Meanwhile the window paints and takes no input (forms/background_run.h).
    void runAndShow(const model::RunJob& job);

    CDropEdit* m_editFile;
    CPathEdit* m_editOutName;

private:
    QString m_filter;
    QProgressBar* m_progressTotal;
    QProgressBar* m_progressPiece;
    QLabel* m_labelStatus;
};

} // namespace pelk
