// The file named on the command line reaches the form of its kind: an info file switches to combining mode
// and has already been read; anything else, also nothing at all, goes to the division form.

#include <signal.h>

#include <QFile>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>

#include "engine/messages/status_messages.h"

#include "program_fixture.h"
#include "shell/command_line.h"

using namespace pelk;
using namespace pelk::res;

namespace {

// Whether the process has a handler of its own for the signal (the SigCgt mask of /proc/PID/status).
bool CatchesSignal(qint64 pid, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

// Delivers a drop of `path` to `edit` as the window system does.
void Drop(CDropEdit& edit, const QString& path)
{
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&edit, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&edit, &drop);
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace
using pelk::test::Program;

class TestCommandLine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { test::ClearSettings(); }

    void reachesTheMatchingForm_data()
    {
        // "%D" stands for a temporary folder that holds "my sets/report.plk" (source report.doc, 3 pieces).
        QTest::addColumn<QByteArray>("commandLine");
        QTest::addColumn<bool>("combining");
        QTest::addColumn<QString>("fieldText");
        QTest::addColumn<QString>("outName");
        QTest::newRow("nothing") << QByteArray() << false << "" << "";
        QTest::newRow("info file in capitals, missing")
            << QByteArray("/x/photo.PLK") << true << "/x/photo.PLK" << "";
        QTest::newRow("dot only in a folder") << QByteArray("/x/sets.plk/photo") << false << "/x/sets.plk/photo"
                                              << "photo";
        QTest::newRow("a source file") << QByteArray("/x/report.doc") << false << "/x/report.doc" << "report";
        QTest::newRow("info file with blanks, read while hidden")
            << QByteArray("%D/my sets/report.plk") << true << "%D/my sets/report.plk" << "report.doc";
        QTest::newRow("quoted info file") << QByteArray("\"%D/my sets/report.plk\"") << true
                                          << "%D/my sets/report.plk" << "report.doc";
        QTest::newRow("quoted source file") << QByteArray("\"/x/a b.doc\"") << false << "/x/a b.doc" << "a b";
        QTest::newRow("a word Qt would take as its option") << QByteArray("-reverse") << false << "-reverse"
                                                              << "-reverse";
    }

    void reachesTheMatchingForm()
    {
        QFETCH(QByteArray, commandLine);
        QFETCH(bool, combining);
        QFETCH(QString, fieldText);
        QFETCH(QString, outName);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("my sets")));
        QFile info(dir.filePath(QStringLiteral("my sets/report.plk")));
        QVERIFY(info.open(QIODevice::WriteOnly));
        info.write("report.doc\r\n3\r\n");
        info.close();
        commandLine.replace("%D", QFile::encodeName(dir.path()));
        fieldText.replace(QStringLiteral("%D"), dir.path());

        Program program(commandLine);
        CFormView* shown = combining ? static_cast<CFormView*>(program.ketsu()) : program.bun();
        CDropEdit& field = combining ? program.ketsu()->fileEdit() : program.bun()->fileEdit();
        QVERIFY(shown->isVisible());
        QCOMPARE(program.frame()->GetActiveView(), shown);
        QCOMPARE(field.text(), fieldText);
        QCOMPARE(Control<CPathEdit>(shown, IDC_OUTNAME)->text(), outName);
        if (combining) {
            QCOMPARE(program.ketsu()->pieceCount(), outName.isEmpty() ? 0 : 3);
            QVERIFY(program.bun()->fileEdit().text().isEmpty());
        } else {
            QVERIFY(program.ketsu()->fileEdit().text().isEmpty());
        }
        QCOMPARE(program.frame()->windowTitle(), QStringLiteral("PELK"));
        QCOMPARE(program.frame()->layoutDirection(), Qt::LeftToRight);
    }

    // An info file named from another folder, on the command line or by a drop, is joined from the pieces
    // beside it, into its folder; a missing piece's message says which folder was looked in.
    void setsInAnotherFolderAreJoinedThere_data()
    {
        QTest::addColumn<bool>("dropped");
        QTest::addColumn<bool>("pieceMissing");
        QTest::newRow("command line") << false << false;
        QTest::newRow("dropped") << true << false;
        QTest::newRow("command line, piece missing") << false << true;
        QTest::newRow("dropped, piece missing") << true << true;
    }

    void setsInAnotherFolderAreJoinedThere()
    {
        QFETCH(bool, dropped);
        QFETCH(bool, pieceMissing);
        const test::WorkingDirectory elsewhere; // the program's current directory, not the set's
        QTemporaryDir setDir;
        const QString sets = setDir.filePath(QStringLiteral("my sets"));
        QVERIFY(QDir().mkdir(sets));
        const QString info = sets + QStringLiteral("/report.PLK");
        QFile infoFile(info);
        QVERIFY(infoFile.open(QIODevice::WriteOnly));
        infoFile.write("report.doc\r\n2\r\n");
        infoFile.close();
        for (const auto& [name, bytes] : {std::pair{"report.001", "abc"}, std::pair{"report.002", "de"}}) {
            if (pieceMissing && QByteArray(name) == "report.002")
                continue;
            QFile piece(sets + u'/' + QLatin1String(name));
            QVERIFY(piece.open(QIODevice::WriteOnly));
            piece.write(bytes);
        }

        Program program(dropped ? QByteArray() : QFile::encodeName(info));
        if (dropped) {
            QVERIFY(program.frame()->executeCommand(ID_VIEW_KETSU));
            Drop(program.ketsu()->fileEdit(), info);
        }
        QCOMPARE(program.ketsu()->fileEdit().text(), info);
        Control<QPushButton>(program.ketsu(), IDC_EXECUTE)->click();

        QVERIFY(!QFile::exists(elsewhere.path() + QStringLiteral("/report.doc")));
        if (pieceMissing) {
            const std::string missing = sets.toStdString() + "/report.002";
            QCOMPARE(program.ketsu()->statusText(),
                     QString::fromStdString(FormatStatusMessage(MessageId::IDS_MISSINGPIECE, missing)));
            QVERIFY(!QFile::exists(sets + QStringLiteral("/report.doc")));
        } else {
            QCOMPARE(program.ketsu()->statusText(), QString::fromStdString(FormatStatusMessage(MessageId::IDS_FINISHED, {})));
            QCOMPARE(ReadAll(sets + QStringLiteral("/report.doc")), QByteArray("abcde"));
        }
    }

    // The program itself: Qt is given none of its words. Qt would end a program at once that names a
    // platform it cannot load, and mirror one started with -reverse.
    void qtOptionsAreNotTakenByTheProgram()
    {
        QProcess pelk;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        pelk.setProcessEnvironment(environment);
        pelk.start(QStringLiteral(PELK_PROGRAM), {QStringLiteral("-platform"), QStringLiteral("nowhere")});
        QVERIFY(pelk.waitForStarted());
        QVERIFY2(!pelk.waitForFinished(1500), pelk.readAllStandardError().constData());
        pelk.kill();
        pelk.waitForFinished();
    }

    // A signal asks the program to end: it closes its window and quits with 128 + the signal's number, as
    // pelk-cli does.
    void signalsEndTheProgram_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

    void signalsEndTheProgram()
    {
        QFETCH(int, signal);
        QProcess pelk;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        pelk.setProcessEnvironment(environment);
        pelk.start(QStringLiteral(PELK_PROGRAM), {});
        QVERIFY(pelk.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(CatchesSignal(pelk.processId(), signal), 60000); // its handler is in place
        ::kill(static_cast<pid_t>(pelk.processId()), signal);
        QVERIFY(pelk.waitForFinished(60000));
        QCOMPARE(pelk.exitStatus(), QProcess::NormalExit);
        QCOMPARE(pelk.exitCode(), 128 + signal);
        // It closed through the window's close path, which stores the position.
        QVERIFY(test::StoredSetting("X").isValid());
        QVERIFY(test::StoredSetting("Y").isValid());
    }

    void quotesAroundThePathAreStripped_data()
    {
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("none") << QByteArray("/x/a b.plk") << QByteArray("/x/a b.plk");
        QTest::newRow("a pair") << QByteArray("\"/x/a b.plk\"") << QByteArray("/x/a b.plk");
        QTest::newRow("only one pair") << QByteArray("\"\"/x\"\"") << QByteArray("\"/x\"");
        QTest::newRow("opening only") << QByteArray("\"/x/a.plk") << QByteArray("\"/x/a.plk");
        QTest::newRow("quote inside") << QByteArray("/x/\"a\".plk") << QByteArray("/x/\"a\".plk");
        QTest::newRow("lone quote") << QByteArray("\"") << QByteArray("\"");
        QTest::newRow("empty pair") << QByteArray("\"\"") << QByteArray();
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }

    void quotesAroundThePathAreStripped()
    {
        QFETCH(QByteArray, tail);
        QFETCH(QByteArray, path);
        QCOMPARE(CommandLinePath(tail), path);
    }
};

PELK_GUI_TEST_MAIN(TestCommandLine)
#include "test_command_line.moc"
