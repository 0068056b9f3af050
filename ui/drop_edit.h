#pragma once

// Edit fields that hold a file name. CPathEdit keeps the name as the bytes the file system uses (a name that
// is not valid UTF-8 survives being shown), and raises changed() for every setting of its text, also with
// unchanged text, and for every edit by the user. CDropEdit also takes one dropped file as its whole text.

#include <QByteArray>
#include <QLineEdit>

class QContextMenuEvent;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;

namespace pelk {

class CPathEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CPathEdit(QWidget* parent = nullptr);

    // Replaces the whole text with `path`, shows its beginning, and raises changed().
    void SetPath(const QByteArray& path);
    // The text as file-name bytes: exactly the bytes last set while the field still shows them, otherwise
    // the text's UTF-8.
    QByteArray Path() const;

Q_SIGNALS:
    void changed();

protected:
    // The field's own menu, without the keys that the main window's accelerator table takes from the field.
    void contextMenuEvent(QContextMenuEvent* event) override;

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
    // Whether `mimeData` carries local files only, one or more: the field takes such a drag, as a window that
    // accepts dropped files does; a drop of more than one file then changes nothing and is refused.
    static bool CarriesFiles(const QMimeData* mimeData);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // Whether the field took the drop's path.
    bool OnDropFiles(const QMimeData* mimeData);
};

} // namespace pelk
