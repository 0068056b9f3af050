#pragma once

// Edit fields that hold a file name. CPathEdit keeps the name as the bytes the file system uses (a name that
// is not valid UTF-8 survives being shown), and raises changed() for every setting of its text, also with
// unchanged text, and for every edit by the user. CDropEdit also takes one dropped file as its whole text.

#include <QByteArray>
#include <QLineEdit>

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;

namespace pelk {

class CPathEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CPathEdit(QWidget* parent = nullptr);

    // Replaces the whole text with `path` and raises changed().
    void SetPath(const QByteArray& path);
    // The text as file-name bytes: exactly the bytes last set while the field still shows them, otherwise
    // the text's UTF-8.
    QByteArray Path() const;

Q_SIGNALS:
    void changed();

private:
    QByteArray m_path;
    QString m_shownText;
};

class CDropEdit : public CPathEdit {
    Q_OBJECT
public:
    explicit CDropEdit(QWidget* parent = nullptr);

    // The path of the one local file (or folder) that `mimeData` carries; empty when it carries none, two or
    // more, or anything that is not a local file.
    static QByteArray DroppedPath(const QMimeData* mimeData);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void OnDropFiles(const QMimeData* mimeData);
};

} // namespace pelk
