#pragma once

// The one document. It holds no data and is never modified; it exists for its title (shown in the caption)
// and for Save, which writes an empty file. The visible form is attached to it.

#include <vector>

#include <QObject>
#include <QString>

#include "shell/command_target.h"

namespace pelk {

class CFormView;

class CPELKDoc : public QObject, public CommandTarget {
    Q_OBJECT
public:
    CPELKDoc();

    // Re-initialises the document in place: no name, the default title.
    bool OnNewDocument();
    // The title, or the framework's name for an untitled document.
    QString GetTitle() const;
    QString GetPathName() const { return m_strPathName; }

    void AddView(CFormView* view);
    void RemoveView(CFormView* view);
    const std::vector<CFormView*>& views() const { return m_views; }

    // Writes the (empty) content under the document's name, asking for a name first when it has none.
    void OnFileSave();

Q_SIGNALS:
    void titleChanged();

private:
    void SetTitle(const QString& title);

    QString m_strTitle;
    QString m_strPathName;
    std::vector<CFormView*> m_views;
};

} // namespace pelk
