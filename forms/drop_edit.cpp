/*
 * Keeps a file name both as bytes and as shown text, because decoding for display can lose bytes.
 * Path() compares the field with the text last set to decide which of the two counts. A dropped
 * file goes through SetPath() too, so it raises changed() like a name set by code.
 */
#include "drop_edit.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>

namespace pelk {

CPathEdit::CPathEdit(QWidget* parent) : QLineEdit(parent)
{
    // setText() does not emit textEdited, so SetPath() raises changed() once; with textChanged it
    // could come twice.
    connect(this, &QLineEdit::textEdited, this, &CPathEdit::changed);
}

void CPathEdit::SetPath(const QByteArray& path)
{
    setText(QFile::decodeName(path));
    m_path = path;
    m_shownText = text(); // may be cut to maxLength(); the bytes stay whole
    // Raised last, as handlers may call Path() straight away and need the new bytes and shown text
    // in place.
    Q_EMIT changed();
}

QByteArray CPathEdit::Path() const
{
    const QString shown = text();
    if (shown == m_shownText)
        return m_path;
    return QFile::encodeName(shown);
}

CDropEdit::CDropEdit(QWidget* parent) : CPathEdit(parent)
{
    setAcceptDrops(true);
}

QByteArray CDropEdit::DroppedPath(const QMimeData* mimeData)
{
    if (mimeData == nullptr || !mimeData->hasUrls())
        return {};
    const QList<QUrl> urls = mimeData->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile())
        return {};
    // The encoded form keeps bytes that are not UTF-8 percent-encoded; decoding it gives the name's bytes.
    return QByteArray::fromPercentEncoding(urls.front().path(QUrl::FullyEncoded).toLatin1());
}

void CDropEdit::dragEnterEvent(QDragEnterEvent* event)
{
    if (!DroppedPath(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void CDropEdit::dragMoveEvent(QDragMoveEvent* event)
{
    // Repeats the test made on entry, as QLineEdit's own handler would judge the drag by its text.
    if (!DroppedPath(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void CDropEdit::dropEvent(QDropEvent* event)
{
    OnDropFiles(event->mimeData());
    event->acceptProposedAction();
}

void CDropEdit::OnDropFiles(const QMimeData* mimeData)
{
    const QByteArray path = DroppedPath(mimeData);
    if (!path.isEmpty())
        SetPath(path);
}

} // namespace pelk
