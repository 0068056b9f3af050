// The file field: one dropped local file becomes its whole text; the change notification comes with every
// setting of the text; file-name bytes survive display.

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QUrl>

#include "ui/drop_edit.h"
#include "gui_test_support.h"

using namespace pelk;

namespace {

struct DropResult {
    bool dragTaken = false; // the drag showed that the field takes files
    bool dropTaken = false; // what the drag source is told of the drop
};

// Delivers a drop of `urls` to `edit` as the window system would.
DropResult DropAndTell(CDropEdit& edit, const QList<QUrl>& urls)
{
    QMimeData mime;
    mime.setUrls(urls);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&edit, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    drop.setAccepted(false);
    QApplication::sendEvent(&edit, &drop);
    return {enter.isAccepted(), drop.isAccepted() && drop.dropAction() != Qt::IgnoreAction};
}

// Returns whether the drag was accepted.
bool Drop(CDropEdit& edit, const QList<QUrl>& urls)
{
    return DropAndTell(edit, urls).dragTaken;
}

} // namespace

class TestDropEdit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dropsThatSetTheText_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::newRow("a file") << false;
        QTest::newRow("a folder counts as a file") << true;
    }
    void dropsThatSetTheText()
    {
        QFETCH(bool, folder);
        test::WorkingDirectory dir;
        const QString path = folder ? dir.path() : dir.createFile(QStringLiteral("report.doc"), 10);
        CDropEdit edit;
        edit.setText(QStringLiteral("old text"));
        QSignalSpy changed(&edit, &CDropEdit::changed);
        const DropResult result = DropAndTell(edit, {QUrl::fromLocalFile(path)});
        QVERIFY(result.dragTaken);
        QVERIFY(result.dropTaken);
        QCOMPARE(edit.text(), path);
        QCOMPARE(edit.Path(), QFile::encodeName(path));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(edit.cursorPosition(), 0); // a path longer than the field shows its beginning
    }

    void dropsThatChangeNothing_data()
    {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<bool>("taken"); // the drag shows that the field takes files
        const QUrl file = QUrl::fromLocalFile(QStringLiteral("/tmp/a"));
        QTest::newRow("two files") << QList<QUrl>{file, QUrl::fromLocalFile(QStringLiteral("/tmp/b"))} << true;
        QTest::newRow("a file and a web address")
            << QList<QUrl>{file, QUrl(QStringLiteral("https://example.invalid/a.doc"))} << false;
        QTest::newRow("a web address") << QList<QUrl>{QUrl(QStringLiteral("https://example.invalid/a.doc"))}
                                       << false;
        QTest::newRow("no file at all") << QList<QUrl>{} << false;
    }
    void dropsThatChangeNothing()
    {
        QFETCH(QList<QUrl>, urls);
        QFETCH(bool, taken);
        CDropEdit edit;
        edit.SetPath("/kept/name.doc");
        QSignalSpy changed(&edit, &CDropEdit::changed);
        const DropResult result = DropAndTell(edit, urls);
        QCOMPARE(result.dragTaken, taken);
        QVERIFY(!result.dropTaken); // the source keeps its files, even for a move
        QCOMPARE(edit.text(), QStringLiteral("/kept/name.doc"));
        QCOMPARE(changed.count(), 0);
    }

    void everySettingAndEveryKeystrokeNotifies()
    {
        CDropEdit edit;
        QSignalSpy changed(&edit, &CDropEdit::changed);
        edit.SetPath("/same");
        edit.SetPath("/same"); // unchanged text notifies too
        QCOMPARE(changed.count(), 2);
        edit.clear();
        changed.clear();
        QTest::keyClicks(&edit, QStringLiteral("abc"));
        QCOMPARE(changed.count(), 3);
    }

    void fileNameBytesSurviveDisplay()
    {
        // Bytes that are not UTF-8 cannot be shown as they are; the field keeps them until the user edits it.
        const QByteArray latin1Name("/tmp/caf\xe9.doc");
        CDropEdit edit;
        edit.SetPath(latin1Name);
        QCOMPARE(edit.Path(), latin1Name);

        QVERIFY(Drop(edit, {QUrl::fromEncoded("file:///tmp/na%FFme.doc")}));
        QCOMPARE(edit.Path(), QByteArray("/tmp/na\xffme.doc"));

        QTest::keyClick(&edit, Qt::Key_End);
        QTest::keyClick(&edit, Qt::Key_X);
        QCOMPARE(edit.Path(), edit.text().toUtf8());
    }

    void aHugePathIsKeptWhole()
    {
        const QByteArray huge = "/" + QByteArray(200000, 'a');
        CDropEdit edit;
        edit.SetPath(huge);
        QCOMPARE(edit.Path(), huge);
        QCOMPARE(edit.cursorPosition(), 0);
    }
};

PELK_GUI_TEST_MAIN(TestDropEdit)
#include "test_drop_edit.moc"
