#pragma once

// The one document. It holds no data and is never modified; it exists for its title (shown in the caption)
// and for Save, which writes an empty file.

#include <QObject>
#include <QString>

class QWidget;

namespace pelk {

class CPELKDoc : public QObject {
    Q_OBJECT
public:
    // Re-initialises the document in place: no name, the default title.
    bool OnNewDocument();
    // The title, or the framework's name for an untitled document.
    QString GetTitle() const;

    // Writes the (empty) content under the document's name, asking for a name over `window` first when it
    // has none.
    void OnFileSave(QWidget* window);

Q_SIGNALS:
    void titleChanged();

private:
    void SetTitle(const QString& title);

    QString m_strTitle;
    QString m_strPathName;
};

} // namespace pelk
