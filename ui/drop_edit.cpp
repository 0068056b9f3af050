#include "drop_edit.h"

#include <algorithm>

#include <QAction>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include "model/window.h"
#include "res/menus.h"
#include "ui/resource_text.h"

namespace pelk {
namespace {

bool TakenByAccelerator(const QKeySequence& keys)
{
    for (const res::Accelerator& accelerator : res::Accelerators()) {
        if (keys == QKeySequence(QtKeys(accelerator)))
            return true;
    }
    return false;
}

} // namespace

CPathEdit::CPathEdit(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textEdited, this, &CPathEdit::changed);
}

void CPathEdit::SetPath(const QByteArray& path)
{
    setText(QFile::decodeName(path));
    setCursorPosition(0); // a long path shows its beginning, as a set text does on the original platform
    m_path = path;
    m_shownText = text(); // may be cut to maxLength(); the bytes stay whole
    Q_EMIT changed();
}

QByteArray CPathEdit::Path() const
{
    const QString shown = text();
    if (shown == m_shownText)
        return m_path;
    return QFile::encodeName(shown);
}

void CPathEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    const auto entries = menu->actions();
    for (QAction* entry : entries) {
        // The entry's key follows a tab in its text.
        const QString text = entry->text();
        const qsizetype tab = text.indexOf(QLatin1Char('\t'));
        if (tab >= 0 && TakenByAccelerator(QKeySequence(text.mid(tab + 1), QKeySequence::NativeText)))
            entry->setText(text.left(tab));
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

CDropEdit::CDropEdit(QWidget* parent) : CPathEdit(parent)
{
    setAcceptDrops(true);
}

QByteArray CDropEdit::DroppedPath(const QMimeData* mimeData)
{
    if (!CarriesFiles(mimeData))
        return {};
    std::vector<std::string> paths;
    const QList<QUrl> urls = mimeData->urls();
    for (const QUrl& url : urls) {
        // The encoded form keeps bytes that are not UTF-8 percent-encoded; decoding it gives the name's bytes.
        paths.push_back(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString());
    }
    return QByteArray::fromStdString(model::Window::DroppedPath(paths).value_or(std::string()));
}

bool CDropEdit::CarriesFiles(const QMimeData* mimeData)
{
    if (mimeData == nullptr || !mimeData->hasUrls())
        return false;
    const QList<QUrl> urls = mimeData->urls();
    return !urls.isEmpty() && std::all_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

void CDropEdit::dragEnterEvent(QDragEnterEvent* event)
{
    dragMoveEvent(event); // an entering drag is a moving one that has just arrived
}

void CDropEdit::dragMoveEvent(QDragMoveEvent* event)
{
    if (CarriesFiles(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CDropEdit::dropEvent(QDropEvent* event)
{
    // A drop that changes nothing is refused, so that the source does not take it as done (and, for a move,
    // remove its files).
    if (OnDropFiles(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

bool CDropEdit::OnDropFiles(const QMimeData* mimeData)
{
    const QByteArray path = DroppedPath(mimeData);
    if (path.isEmpty())
        return false;
    SetPath(path);
    return true;
}

} // namespace pelk
