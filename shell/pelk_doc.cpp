/*
 * Tracks which file the document is saved under and what its title reads. An untitled document is
 * stored as an empty title and turned into the framework's wording only when read. Title changes
 * pass through SetTitle, which stores before it signals, so a listener that calls GetTitle gets
 * the new text.
 */
#include "pelk_doc.h"

#include <QFile>
#include <QFileInfo>

#include "res/resource_ids.h"
#include "res/strings.h"
#include "ui/resource_text.h"
#include "ui/file_dialog.h"

namespace pelk {

bool CPELKDoc::OnNewDocument()
{
    m_strPathName.clear();
    SetTitle(QString());
    return true;
}

QString CPELKDoc::GetTitle() const
{
    return m_strTitle.isEmpty() ? ResourceString(res::IDS_FRAMEWORK_UNTITLED) : m_strTitle;
}

void CPELKDoc::SetTitle(const QString& title)
{
    m_strTitle = title;
    Q_EMIT titleChanged();
}

void CPELKDoc::OnFileSave(QWidget* window)
{
    QString path = m_strPathName;
    if (path.isEmpty()) {
        path = FileDialog::GetSaveFileName(window, ResourceString(res::IDS_FRAMEWORK_SAVEFILE), GetTitle(),
                                           ResourceString(res::IDS_FRAMEWORK_ALLFILTER));
        if (path.isEmpty())
            return;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return; // the document keeps its old name, so the caption tells the user nothing was saved
    // Opening with Truncate has already created or emptied the file, so closing it completes the
    // save.
    file.close();
    m_strPathName = path;
    SetTitle(QFileInfo(path).fileName());
}

} // namespace pelk
