#include "pelk_doc.h"

#include <algorithm>

#include <QFile>
#include <QFileInfo>

#include "res/resource_ids.h"
#include "res/strings.h"
#include "shell/file_dialog.h"
#include "shell/form_view.h"

namespace pelk {

CPELKDoc::CPELKDoc()
{
    MapCommand(res::ID_FILE_SAVE, [this] { OnFileSave(); });
}

bool CPELKDoc::OnNewDocument()
{
    m_strPathName.clear();
    SetTitle(QString());
    return true;
}

QString CPELKDoc::GetTitle() const
{
    return m_strTitle.isEmpty() ? res::LoadString(res::IDS_FRAMEWORK_UNTITLED) : m_strTitle;
}

void CPELKDoc::SetTitle(const QString& title)
{
    m_strTitle = title;
    Q_EMIT titleChanged();
}

void CPELKDoc::AddView(CFormView* view)
{
    if (std::find(m_views.begin(), m_views.end(), view) == m_views.end())
        m_views.push_back(view);
    view->SetDocument(this);
}

void CPELKDoc::RemoveView(CFormView* view)
{
    std::erase(m_views, view);
    view->SetDocument(nullptr);
}

void CPELKDoc::OnFileSave()
{
    QString path = m_strPathName;
    if (path.isEmpty()) {
        QWidget* parent = m_views.empty() ? nullptr : m_views.front()->window();
        path = FileDialog::GetSaveFileName(parent, res::LoadString(res::IDS_FRAMEWORK_SAVEFILE), GetTitle(),
                                           res::LoadString(res::IDS_FRAMEWORK_ALLFILTER));
        if (path.isEmpty())
            return;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return; // the document keeps its old name, so the caption tells the user nothing was saved
    file.close();
    m_strPathName = path;
    SetTitle(QFileInfo(path).fileName());
}

} // namespace pelk
