// The recombination form on real info files and pieces in a temporary directory.

#include <QCryptographicHash>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>

#include <sys/stat.h>

#include "engine/recover/set_recovery.h"
#include "engine/messages/status_messages.h"
#include "forms/ketsu_view.h"
#include "gui_test_support.h"
#include "res/resource_ids.h"
#include "ui/file_dialog.h"

using namespace pelk;

namespace {

// Creates the file or replaces its whole content. The file is closed on return, so the form reads
// the complete bytes when the path is named next. A failed check here returns only from this
// helper: the test is marked failed, but its remaining lines still run.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A file that is missing or cannot be opened gives the same empty array as an empty file, so
// compare the result only with content that is not empty, or check existence separately.
QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Delivers a drop of `path` to `edit` as the window system does to a widget that accepts drops.
bool Drop(CDropEdit& edit, const QString& path)
{
    // sendEvent reaches the widget whether or not it accepts drops, while a window system would
    // not offer it the drag, so this has to be asked first.
    if (!edit.acceptDrops())
        return false;
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&edit, &enter);
    // As in a real drag, a field that refuses the enter event never gets the drop event.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&edit, &drop);
    // True says that the drag was taken, not that the path was kept: a file with another extension
    // is taken too, and the form's change handler empties the field afterwards.
    return true;
}

// Expected texts come from the same formatter the program uses, so the tests check which message
// is shown and with what insert, while its wording can change without touching them.
QString Message(MessageId id, std::string_view insert = {})
{
    return QString::fromStdString(FormatStatusMessage(id, insert));
}

// A fresh form in a fresh current directory.
struct Form {
    // The order of these members matters: the folder is there before the form is built and
    // outlives it, and the spy can only attach to a field that exists.
    test::WorkingDirectory dir;
    CKETSUView view;
    // Attached before OnInitialUpdate runs, so a text set during the first update would be
    // counted. droppedFileIsReadInTheReadOnlyField relies on the count still being 0 when the
    // constructor is done.
    QSignalSpy changes{&view.fileEdit(), &CDropEdit::changed};

    Form() { view.OnInitialUpdate(); }

    QString outName() const { return Control<CPathEdit>(&view, res::IDC_OUTNAME)->text(); }
    QString fileText() { return view.fileEdit().text(); }
    // SetPath takes the bytes of a file name, not display text, hence the encoding. It notifies
    // even when the text stays the same, and that notification is what makes the form read the
    // file.
    void name(const QString& path) { view.fileEdit().SetPath(QFile::encodeName(path)); }
    // Writes an info file and names it in the field, as a browse, a drop or the command line does.
    void nameInfoFile(const QString& fileName, const QByteArray& content)
    {
        // The content has to be on disk before the path is set, because the form reads the file
        // from the field's change notification and does not look again when Execute is pressed.
        WriteBytes(dir.filePath(fileName), content);
        name(dir.filePath(fileName));
    }
    // The tests look at the status line and the disk straight after this, so the run must be over
    // when click() returns.
    void execute() { Control<QPushButton>(&view, res::IDC_EXECUTE)->click(); }
    int totalPosition() const { return Control<QProgressBar>(&view, res::IDC_PROGRESS_TOTAL)->value(); }
};

} // namespace

// Most tests follow the form's two stages. Setting the file field fires its change notification,
// whose handler reads the target name and the piece count; Execute then joins the pieces with
// those values and reports in the status line. Each test builds its own Form, so fields, counts
// and folders are not shared, and a function ending in _data supplies the rows for the test of the
// same name.
class TestKetsuView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so stored
    // settings cannot carry over from one to the next.
    void init() { test::ClearSettings(); }

    void startsEmpty()
    {
        Form form;
        QVERIFY(form.fileText().isEmpty());
        QVERIFY(form.outName().isEmpty());
        QCOMPARE(form.view.pieceCount(), 0);
        QVERIFY(form.view.statusText().isEmpty());
        // Read-only stops typing, not drops or SetPath, so a path comes in through those or the
        // browse button.
        QVERIFY(form.view.fileEdit().isReadOnly());
        QVERIFY(Control<CPathEdit>(&form.view, res::IDC_OUTNAME)->isReadOnly());
    }

    void readsInfoFile_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("outName");
        QTest::addColumn<int>("pieceCount");
        QTest::newRow("CR LF lines") << "report.PLK" << QByteArray("report.doc\r\n3\r\n") << "report.doc" << 3;
        QTest::newRow("LF only") << "report.PLK" << QByteArray("report.doc\n3\n") << "report.doc" << 3;
        // The end of the file ends the count as a line break would: 12 has to arrive whole, not as
        // 1 or 0.
        QTest::newRow("no final line break") << "report.PLK" << QByteArray("report.doc\r\n12") << "report.doc" << 12;
        QTest::newRow("extension .plk") << "report.plk" << QByteArray("report.doc\r\n3\r\n") << "report.doc" << 3;
        QTest::newRow("extension .Plk") << "report.Plk" << QByteArray("report.doc\r\n3\r\n") << "report.doc" << 3;
        // Only what follows the last backslash is kept, so a folder recorded on another system
        // does not reach the name field.
        QTest::newRow("name with folder") << "a.PLK" << QByteArray("D:\\disk\\movie.avi\r\n2\r\n") << "movie.avi" << 2;
        QTest::newRow("name with blanks") << "b.PLK" << QByteArray("my report.doc\r\n4\r\n") << "my report.doc" << 4;
        QTest::newRow("no line 2") << "report.PLK" << QByteArray("report.doc\r\n") << "report.doc" << 0;
        QTest::newRow("empty file") << "report.PLK" << QByteArray() << "" << 0;
        QTest::newRow("count 0") << "report.PLK" << QByteArray("report.doc\r\n0\r\n") << "report.doc" << 0;
    }

    void readsInfoFile()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        QFETCH(QString, outName);
        QFETCH(int, pieceCount);
        Form form;
        // An earlier file's values must not survive a read, whatever the new file holds.
        form.nameInfoFile(QStringLiteral("old.PLK"), "old.bin\r\n9\r\n");
        // Proves that the earlier file was really read. A fresh form also has count 0, so without
        // this the rows that expect 0 could pass with no old value to replace.
        QCOMPARE(form.view.pieceCount(), 9);

        form.nameInfoFile(fileName, content);
        QCOMPARE(form.fileText(), form.dir.filePath(fileName));
        QCOMPARE(form.outName(), outName);
        QCOMPARE(form.view.pieceCount(), pieceCount);
        QVERIFY(form.view.statusText().isEmpty()); // reading never touches the status line
    }

    void wrongExtensionEmptiesBothFields_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("handlerRuns");
        QTest::newRow("other extension") << "/data/report.txt" << 2;
        QTest::newRow("no dot") << "/data/README" << 2;
        // The only dot belongs to the folder sets.plk; the file name photo has no extension, so
        // the search for one must not go past the last slash.
        QTest::newRow("dot only in a folder") << "/data/sets.plk/photo" << 2;
        // The blank is part of the extension, which makes it a different one; nothing is trimmed
        // before the comparison.
        QTest::newRow("extension with a trailing blank") << "/data/report.plk " << 2;
        // One run is enough here: the field is already empty, so the handler has nothing to clear
        // and causes no second notification.
        QTest::newRow("empty") << "" << 1;
    }

    void wrongExtensionEmptiesBothFields()
    {
        QFETCH(QString, path);
        QFETCH(int, handlerRuns);
        Form form;
        form.nameInfoFile(QStringLiteral("report.PLK"), "report.doc\r\n3\r\n");
        // Drops the notification from naming report.PLK, so the count below covers only the path
        // under test.
        form.changes.clear();

        form.name(path);
        QCOMPARE(form.changes.count(), handlerRuns); // the emptied field runs the handler once more, then stops
        QVERIFY(form.fileText().isEmpty());
        QVERIFY(form.outName().isEmpty());
        // Emptying the fields does not reset the count: it stays at the 3 read from report.PLK. A
        // count above 0 is therefore no sign that a file is chosen.
        QCOMPARE(form.view.pieceCount(), 3);
    }

    // Whatever cannot be read as an info file leaves the fields and the count as they were, however it
    // is named: a missing file, a folder or a FIFO with the extension (which must not block the form).
    void infoFileThatCannotBeReadChangesNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("way");
        QTest::newRow("missing, named") << "missing" << "named";
        QTest::newRow("folder, named") << "folder" << "named";
        QTest::newRow("folder, dropped") << "folder" << "dropped";
        QTest::newRow("folder, browsed") << "folder" << "browsed";
        QTest::newRow("FIFO, dropped") << "fifo" << "dropped";
    }

    void infoFileThatCannotBeReadChangesNothing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, way);
        Form form;
        form.nameInfoFile(QStringLiteral("report.PLK"), "report.doc\r\n3\r\n");
        QTemporaryDir elsewhere;
        // For the missing kind even the folder gone does not exist. The other kinds get a proper
        // extension, so it is what lies at the path, not its name, that stops the read.
        const QString path = elsewhere.filePath(kind == QStringLiteral("missing") ? QStringLiteral("gone/photo.PLK")
                                                                                  : QStringLiteral("photo.plk"));
        if (kind == QStringLiteral("folder"))
            QVERIFY(QDir().mkdir(path));
        // Opening a FIFO for reading normally waits until someone opens it for writing. Nobody
        // does here, so a form that simply opened the path would hang the test.
        if (kind == QStringLiteral("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);

        if (way == QStringLiteral("dropped")) {
            QVERIFY(Drop(form.view.fileEdit(), path));
        } else if (way == QStringLiteral("browsed")) {
            FileDialog::setNextFileName(path);
            Control<QPushButton>(&form.view, res::IDC_REF)->click();
        } else {
            form.name(path);
        }
        // The file field does take the new path; it is the name and the count that stay those of
        // report.PLK.
        QCOMPARE(form.fileText(), path);
        QCOMPARE(form.outName(), QStringLiteral("report.doc"));
        QCOMPARE(form.view.pieceCount(), 3);
        // The kept name and count of 3 must not be used for a join: Execute looks for the named
        // file again and refuses when it is not there.
        if (kind == QStringLiteral("missing")) {
            form.execute();
            QCOMPARE(form.view.statusText(), Message(MessageId::IDS_NOFILE));
        }
    }

    void sameFileAgainIsReadAgain()
    {
        Form form;
        form.nameInfoFile(QStringLiteral("report.PLK"), "report.doc\r\n3\r\n");
        WriteBytes(form.dir.filePath(QStringLiteral("report.PLK")), "report.xls\r\n5\r\n");
        // The field's text is the same as before, so the second read depends on SetPath notifying
        // for equal text. If the field or the handler skipped equal paths, the old name and count
        // 3 would stay.
        form.name(form.dir.filePath(QStringLiteral("report.PLK")));
        QCOMPARE(form.outName(), QStringLiteral("report.xls"));
        QCOMPARE(form.view.pieceCount(), 5);
    }

    void droppedFileIsReadInTheReadOnlyField_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("outName");
        QTest::addColumn<int>("handlerRuns");
        QTest::newRow("info file") << "photo.PLK" << "photo.jpg" << 1;
        // The field takes the drop and notifies once, the handler rejects the extension and
        // empties the field, and that notifies again: 2 runs.
        QTest::newRow("other file") << "photo.jpg" << "" << 2;
    }

    void droppedFileIsReadInTheReadOnlyField()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, outName);
        QFETCH(int, handlerRuns);
        Form form;
        QTemporaryDir elsewhere;
        const QString path = elsewhere.filePath(fileName);
        // Both rows get the same valid content, so only the file's name can decide whether it is
        // read.
        WriteBytes(path, "photo.jpg\r\n2\r\n");
        QVERIFY(Drop(form.view.fileEdit(), path));
        QCOMPARE(form.changes.count(), handlerRuns);
        QCOMPARE(form.outName(), outName);
        QCOMPARE(form.fileText(), outName.isEmpty() ? QString() : path);
        // A dropped path leaves the current directory where it was.
        QCOMPARE(QDir::current().canonicalPath(), QDir(form.dir.path()).canonicalPath());
    }

    void browseNamesFileAndMovesCurrentDirectory()
    {
        Form form;
        QTemporaryDir other;
        WriteBytes(other.filePath(QStringLiteral("photo.plk")), "photo.jpg\r\n2\r\n");
        FileDialog::setNextFileName(other.filePath(QStringLiteral("photo.plk")));
        Control<QPushButton>(&form.view, res::IDC_REF)->click();

        QCOMPARE(form.fileText(), other.filePath(QStringLiteral("photo.plk")));
        QCOMPARE(form.outName(), QStringLiteral("photo.jpg"));
        QCOMPARE(form.view.pieceCount(), 2);
        // Browsing moves the current directory to the chosen file's folder, which a drop does not.
        // Both sides are made canonical because the temporary folder may be reached through a
        // symbolic link.
        QCOMPARE(QDir::current().canonicalPath(), QDir(other.path()).canonicalPath());
        QVERIFY(FileDialog::lastFilter().startsWith(QStringLiteral("*.PLK (")));
    }

    void browseCancelledChangesNothing()
    {
        Form form;
        form.nameInfoFile(QStringLiteral("report.PLK"), "report.doc\r\n3\r\n");
        form.changes.clear();
        FileDialog::setNextFileName(QString());
        Control<QPushButton>(&form.view, res::IDC_REF)->click();
        QCOMPARE(form.changes.count(), 0);
        QCOMPARE(form.outName(), QStringLiteral("report.doc"));
        QCOMPARE(QDir::current().canonicalPath(), QDir(form.dir.path()).canonicalPath());
    }

    // The first filter, chosen when the dialog opens, lists info files in any case; the second the first
    // pieces of other tools' sets.
    void browseFiltersListInfoFilesAndFirstPieces()
    {
        test::WorkingDirectory dir;
        // Near misses stand beside the names to be found: e.plk.txt ends in another extension, PLK
        // has no dot, g.002 is not a first piece and h.0011 has a digit too many.
        for (const char* name : {"a.plk", "b.PLK", "c.Plk", "d.txt", "e.plk.txt", "PLK", "f.000", "g.001", "g.002",
                                 "h.0011"})
            WriteBytes(dir.filePath(QString::fromLatin1(name)), {});
        Form form;
        FileDialog::setNextFileName(QString());
        form.view.OnRef();
        const QStringList filters = FileDialog::lastFilter().split(QStringLiteral(";;"));
        QCOMPARE(filters.size(), 2);
        // Takes the patterns out of a filter of the form "label (pattern pattern)": the text after
        // the first parenthesis, less the closing one, split at blanks. The folder is then listed
        // with them, so the test checks what the filter finds rather than how it is spelled.
        const auto listedBy = [&](const QString& filter) {
            const QStringList patterns = filter.section(QLatin1Char('('), 1).chopped(1).split(u' ');
            return QDir(dir.path()).entryList(patterns, QDir::Files, QDir::Name);
        };
        QCOMPARE(filters[0].left(filters[0].indexOf(QLatin1Char('('))).trimmed(), QStringLiteral("*.PLK"));
        QCOMPARE(listedBy(filters[0]),
                 QStringList({QStringLiteral("a.plk"), QStringLiteral("b.PLK"), QStringLiteral("c.Plk")}));
        QCOMPARE(listedBy(filters[1]), QStringList({QStringLiteral("f.000"), QStringLiteral("g.001")}));
    }

    void fileOpenBrowsesAfterTheCommand()
    {
        Form form;
        WriteBytes(form.dir.filePath(QStringLiteral("report.PLK")), "report.doc\r\n1\r\n");
        FileDialog::setNextFileName(form.dir.filePath(QStringLiteral("report.PLK")));
        form.view.OnFileOpen();
        QVERIFY(form.fileText().isEmpty()); // not yet: the browse is posted
        // The wait runs the event loop, which delivers the posted browse. The file name for the
        // dialog must already be set by then.
        QTRY_COMPARE(form.outName(), QStringLiteral("report.doc"));
    }

    // A refusal for want of a file leaves the status line once a file is chosen.
    void choosingAFileClearsTheStatusOfTheLastRefusal()
    {
        Form form;
        form.execute();
        QCOMPARE(form.view.statusText(), Message(MessageId::IDS_NOFILENAME));
        WriteBytes(form.dir.filePath(QStringLiteral("report.PLK")), "report.doc\r\n1\r\n");
        FileDialog::setNextFileName(form.dir.filePath(QStringLiteral("report.PLK")));
        form.view.OnFileOpen(); // Ctrl+O
        QTRY_COMPARE(form.outName(), QStringLiteral("report.doc"));
        QVERIFY(form.view.statusText().isEmpty());
    }

    void recombines()
    {
        Form form;
        WriteBytes(form.dir.filePath(QStringLiteral("report.001")), "first-");
        WriteBytes(form.dir.filePath(QStringLiteral("report.002")), "secnd-"); // every piece but the last alike
        WriteBytes(form.dir.filePath(QStringLiteral("report.003")), "third");
        form.nameInfoFile(QStringLiteral("report.PLK"), "report.doc\r\n3\r\n");

        form.execute();
        QCOMPARE(form.view.statusText(), Message(MessageId::IDS_FINISHED));
        QCOMPARE(Control<QLabel>(&form.view, res::IDC_STATUS)->text(), Message(MessageId::IDS_FINISHED));
        QCOMPARE(ReadBytes(form.dir.filePath(QStringLiteral("report.doc"))), QByteArray("first-secnd-third"));
        QCOMPARE(form.totalPosition(), 3); // the bar is full
        // A run changes none of the form's inputs.
        QCOMPARE(form.outName(), QStringLiteral("report.doc"));
        QCOMPARE(form.view.pieceCount(), 3);
    }

    // A checksum file beside the pieces is checked as the pieces are appended: a damaged piece is named and
    // nothing is joined.
    void damagedPieceIsRefusedByItsChecksum()
    {
        Form form;
        const QByteArray pieces[] = {"first-", "secnd-", "third"};
        QByteArray sums;
        for (int n = 0; n < 3; ++n) {
            const QString name = QStringLiteral("report.00%1").arg(n + 1);
            WriteBytes(form.dir.filePath(name), pieces[n]);
            // One line in the format of sha256sum: the digest in hex, two blanks, the file name.
            // The name has no folder, as the checksum file lies beside the pieces.
            sums += QCryptographicHash::hash(pieces[n], QCryptographicHash::Sha256).toHex() + "  " +
                    QFile::encodeName(name) + "\n";
        }
        WriteBytes(form.dir.filePath(QStringLiteral("report.sha256")), sums);
        // Must come after the loop, so that the checksum file still holds the digest of the old
        // bytes.
        WriteBytes(form.dir.filePath(QStringLiteral("report.002")), "SECND-"); // same size, other bytes
        form.nameInfoFile(QStringLiteral("report.PLK"), "report.doc\r\n3\r\n");

        form.execute();
        QCOMPARE(form.view.statusText(), Message(MessageId::IDS_PIECEDAMAGED, "report.002"));
        // The first piece is sound and the damage shows only at the second, so this also checks
        // that no partly joined file is left behind.
        QVERIFY(!QFile::exists(form.dir.filePath(QStringLiteral("report.doc"))));
    }

    // Recovery files beside the pieces rebuild a lost piece while joining, and the status line says how many
    // were rebuilt; the piece itself is not written back.
    void lostPieceIsRebuiltWhileJoining()
    {
        Form form;
        QByteArray content;
        // i * 7 alone would repeat every 256 bytes; adding i / 256 shifts each block by one, so
        // byte 0 is 0 and byte 256 is 1. A block put back in the wrong place therefore shows in
        // the comparison.
        for (int i = 0; i < 10000; ++i)
            content += static_cast<char>(i * 7 + i / 256);
        // mid() stops at the end of the content, so the pieces hold 4000, 4000 and 2000 bytes: all
        // alike but the last, as a division leaves them.
        for (int n = 0; n < 3; ++n)
            WriteBytes(form.dir.filePath(QStringLiteral("report.00%1").arg(n + 1)), content.mid(n * 4000, 4000));
        class Ignored final : public StatusSink {
            void showStatus(const std::string&) override {}
        } ignored;
        NamedSet set;
        set.folder = QFile::encodeName(form.dir.path()).toStdString();
        set.pieceBase = "report";
        set.pieceCount = 3;
        // The recovery files are computed from the pieces, so this has to run while all three
        // exist. The amount of 1 covers the single piece removed next.
        QCOMPARE(ProtectSet(set, RecoveryAmount{1, {}}, ignored, false), MessageId::IDS_FINISHED);
        QVERIFY(QFile::remove(form.dir.filePath(QStringLiteral("report.002"))));
        form.nameInfoFile(QStringLiteral("report.PLK"), "report.doc\r\n3\r\n");

        form.execute();
        QCOMPARE(form.view.statusText(), Message(MessageId::IDS_FINISHEDREBUILT, "1"));
        QCOMPARE(ReadBytes(form.dir.filePath(QStringLiteral("report.doc"))), content);
        QVERIFY(!QFile::exists(form.dir.filePath(QStringLiteral("report.002"))));
    }

    // The window joins sets whose joined file passes 4 GiB; the pieces are sparse, so this costs little disk.
    void joinsPastFourGiB()
    {
        Form form;
        QFile first(form.dir.filePath(QStringLiteral("big.001")));
        QVERIFY(first.open(QIODevice::WriteOnly));
        // Growing the file without writing leaves a hole of 4294967295 bytes, one short of 4 GiB.
        // Where the file system refuses that, the test is skipped, not failed.
        if (!first.resize(qint64{4294967295}))
            QSKIP("no room for a sparse 4 GiB piece here");
        first.close();
        WriteBytes(form.dir.filePath(QStringLiteral("big.002")), "end");
        form.nameInfoFile(QStringLiteral("big.PLK"), "big.bin\r\n2\r\n");
        form.execute();
        QCOMPARE(form.view.statusText(), Message(MessageId::IDS_FINISHED));
        QFile joined(form.dir.filePath(QStringLiteral("big.bin")));
        // 4294967295 + 3 = 4294967298, two bytes past 4 GiB; a size cut to 32 bits would come out
        // as 2.
        QCOMPARE(joined.size(), qint64{4294967298});
        // The second piece starts on the last offset that fits in 32 bits, so its three bytes lie
        // across the boundary and a wrapped write position would misplace them.
        QVERIFY(joined.open(QIODevice::ReadOnly) && joined.seek(qint64{4294967295}));
        QCOMPARE(joined.read(3), QByteArray("end"));
    }

    void refusedRecombinations_data()
    {
        QTest::addColumn<QByteArray>("info");
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<QString>("status"); // "{folder}" stands for the set's folder
        const QStringList both{QStringLiteral("report.001"), QStringLiteral("report.002")};
        // Both pieces exist in this row and the next two, so the refusal can only come from the
        // info file. A negative count is refused just as a missing one is.
        QTest::newRow("count below 1") << QByteArray("report.doc\r\n-2\r\n") << both
                                       << Message(MessageId::IDS_NOPIECES);
        QTest::newRow("no line 2") << QByteArray("report.doc\r\n") << both << Message(MessageId::IDS_NOPIECES);
        QTest::newRow("empty name") << QByteArray("\r\n2\r\n") << both << Message(MessageId::IDS_NOTARGETNAME);
        QTest::newRow("missing piece")
            << QByteArray("report.doc\r\n2\r\n") << QStringList{QStringLiteral("report.001")}
            << QString::fromStdString(FormatStatusMessage(MessageId::IDS_MISSINGPIECE, "{folder}report.002"));
    }

    void refusedRecombinations()
    {
        QFETCH(QByteArray, info);
        QFETCH(QStringList, pieces);
        QFETCH(QString, status);
        Form form;
        for (const QString& piece : pieces)
            WriteBytes(form.dir.filePath(piece), "data");
        form.nameInfoFile(QStringLiteral("report.PLK"), info);
        form.execute();
        // The rows are built before any form exists, so the folder can only be filled in here,
        // once this row's own temporary folder is known.
        QCOMPARE(form.view.statusText(), QString(status).replace(QStringLiteral("{folder}"), form.dir.path() + u'/'));
        QVERIFY(!QFile::exists(form.dir.filePath(QStringLiteral("report.doc"))));
    }

    void existingTargetIsNeverOverwritten()
    {
        Form form;
        // The set is complete with its one piece, so the existing target is the only thing that
        // can stop the join.
        WriteBytes(form.dir.filePath(QStringLiteral("report.001")), "new");
        WriteBytes(form.dir.filePath(QStringLiteral("report.doc")), "precious");
        form.nameInfoFile(QStringLiteral("report.PLK"), "report.doc\r\n1\r\n");
        form.execute();
        QCOMPARE(form.view.statusText(), Message(MessageId::IDS_TARGETEXISTS));
        QCOMPARE(ReadBytes(form.dir.filePath(QStringLiteral("report.doc"))), QByteArray("precious"));
    }

    // A name that holds a terminal's escape sequence is shown escaped in the status line; the file on disk
    // keeps its name.
    void namesAreShownEscaped()
    {
        Form form;
        const QByteArray name = "x\x1b]0;owned\a\x1b[2J";
        const QString infoPath = form.dir.filePath(QFile::decodeName(name + ".PLK"));
        WriteBytes(infoPath, "x.bin\r\n1\r\n");
        form.name(infoPath);
        form.execute();
        const std::string folder = form.dir.path().toStdString() + '/';
        // The pieces are looked for under the info file's own name, not under x.bin from its first
        // line, which is how the control bytes get into the message. Byte 0x1b appears as \033 and
        // byte 0x07 as \a.
        QCOMPARE(form.view.statusText(),
                 Message(MessageId::IDS_MISSINGPIECE, folder + "x\\033]0;owned\\a\\033[2J.001"));
        QVERIFY(QFile::exists(infoPath));
    }

    // Another tool's set without an info file, dropped from another folder by its first piece: the field
    // keeps it, the name field shows the joined file's name, and the join writes it beside the pieces.
    void anotherToolsSetIsJoinedFromItsFirstPiece_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("joined");
        QTest::newRow("numbered from 001") << "disk.img.001" << "disk.img.002" << "disk.img";
        // The lowest number may be 000 or 001, and the joined name is the first piece's name
        // without that number.
        QTest::newRow("numbered from 000") << "disk.000" << "disk.001" << "disk";
    }
    void anotherToolsSetIsJoinedFromItsFirstPiece()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, joined);
        Form form;
        QTemporaryDir other;
        WriteBytes(other.filePath(first), "first half, ");
        WriteBytes(other.filePath(second), "second");
        QVERIFY(Drop(form.view.fileEdit(), other.filePath(first)));
        QCOMPARE(form.fileText(), other.filePath(first));
        QCOMPARE(form.outName(), joined);
        // No info file gives a count here, so the form has to find the second piece from the first
        // one's name.
        form.execute();
        QCOMPARE(form.view.statusText(), Message(MessageId::IDS_FINISHED));
        QCOMPARE(ReadBytes(other.filePath(joined)), QByteArray("first half, second"));
        // The drop left the current directory at the form's folder, so a join that wrote to the
        // bare name would put its file here.
        QVERIFY(!QFile::exists(form.dir.filePath(joined)));
    }

    // A .PLK that is no info file: its name field shows the first line escaped, as the status line would.
    void aNameFromAFileOfNoSetIsShownEscaped()
    {
        Form form;
        // The literal is split after \x7f because the E that follows is a hex digit and would be
        // read as part of the escape. The line break ends the name, so the \x02 after it is not
        // shown; bytes 0x7f and 0xff become \177 and \377 in octal.
        form.nameInfoFile(QStringLiteral("odd.PLK"), QByteArray("\x7f""ELF\x1b[2J\x01\xff\n\x02", 12));
        QCOMPARE(form.outName(), QStringLiteral("\\177ELF\\033[2J\\001\\377"));
    }

    void recombiningBeforeAnyReadHasNoPieces()
    {
        // The count's value before the first read: a path that names an existing info file that was never
        // read (it appeared after the field was set) recombines nothing.
        Form form;
        const QString path = form.dir.filePath(QStringLiteral("late.PLK"));
        form.name(path);
        // Written only after the field's handler has run, so Execute finds the file but the count
        // is still 0. The refusal is therefore IDS_NOPIECES, not the IDS_NOFILE of a path that
        // leads nowhere.
        WriteBytes(path, "late.bin\r\n2\r\n");
        form.execute();
        QCOMPARE(form.view.statusText(), Message(MessageId::IDS_NOPIECES));
    }
};

PELK_GUI_TEST_MAIN(TestKetsuView)
#include "test_ketsu_view.moc"
