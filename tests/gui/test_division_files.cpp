// The division's extra files chosen from the window with the keyboard: the checksum file (on at first) and
// the recovery files, then checked by pelk-cli and by par2 as a user of either would; and the check and
// repair of a set from the File menu, with the details the user copies.

#include <QClipboard>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

#include "engine/messages/status_messages.h"
#include "forms/details_dlg.h"
#include "forms/recovery_dlg.h"
#include "program_fixture.h"
#include "ui/message_box.h"

using namespace pelk;
using namespace pelk::res;
using pelk::test::Program;

namespace {

// Runs `program` with `arguments` in `folder`; its exit code, or -1 when it did not run to its end.
int Run(const QString& program, const QStringList& arguments, const QString& folder, QString* output = nullptr)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    if (output != nullptr)
        *output = QString::fromUtf8(process.readAll());
    return process.exitCode();
}

// The offscreen platform gives the main window no activation back when a modal dialog closes, as a window
// system does; the keys that follow need it.
void ActivateAgain(Program& program)
{
    program.frame()->activateWindow();
    QVERIFY(program.waitActive());
}

// Opens the File menu as a user does, with F10; returns it once it is open.
QWidget* OpenFileMenu(Program& program)
{
    QTest::keyClick(program.bunFile(), Qt::Key_F10);
    if (!QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }))
        return nullptr;
    return QApplication::activePopupWidget();
}

// Chooses the File menu's item with access key `key`.
void ChooseFromFileMenu(Program& program, Qt::Key key)
{
    QWidget* menu = OpenFileMenu(program);
    QVERIFY(menu != nullptr);
    QTest::keyClick(menu, key);
}

// Opens the recovery dialog from the menu and types `text` over what it shows, then presses Enter; returns
// what it showed when it opened and the message boxes it raised.
QString ChooseRecovery(Program& program, const QString& text, QStringList* boxes = nullptr)
{
    QString opened;
    MessageBox::setRecording(true);
    QWidget* menu = OpenFileMenu(program);
    if (menu == nullptr)
        return QStringLiteral("(no menu)");
    // Armed once the menu is open: the dialog's event loop runs it.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CRecoveryDlg*>(QApplication::activeModalWidget());
        QVERIFY(dialog != nullptr);
        opened = dialog->amountEdit().text();
        QVERIFY(dialog->amountEdit().hasSelectedText()); // typing replaces it
        QTest::keyClicks(&dialog->amountEdit(), text);
        QTest::keyClick(&dialog->amountEdit(), Qt::Key_Return);
        if (dialog->isVisible())
            QTest::keyClick(&dialog->amountEdit(), Qt::Key_Escape);
    });
    QTest::keyClick(menu, Qt::Key_R);
    if (boxes != nullptr)
        *boxes = MessageBox::recorded();
    MessageBox::setRecording(false);
    ActivateAgain(program);
    return opened;
}

// Chooses Verify set or Repair set with `key` and waits for its details dialog; copies its lines with the
// keyboard and closes it with Enter. Returns the lines the dialog showed.
QString ChooseSetCommand(Program& program, Qt::Key key)
{
    QString shown;
    QWidget* menu = OpenFileMenu(program);
    if (menu == nullptr)
        return QStringLiteral("(no menu)");
    QTimer watch; // the dialog comes after the run, which has an event loop of its own
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<CDetailsDlg*>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        watch.stop();
        shown = dialog->linesEdit().toPlainText();
        dialog->linesEdit().setFocus();
        QTest::keyClick(&dialog->linesEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&dialog->linesEdit(), Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(Control<QPushButton>(dialog, IDOK), Qt::Key_Return);
    });
    watch.start();
    QTest::keyClick(menu, key);
    ActivateAgain(program);
    return shown;
}

void Divide(Program& program, const QString& source)
{
    program.bunFile()->setFocus();
    QTest::keyClicks(program.bunFile(), source);
    auto* divide = Control<QPushButton>(program.bun(), IDC_EXECUTE);
    divide->setFocus();
    QTest::keyClick(divide, Qt::Key_Space);
    const QString finished = QString::fromStdString(FormatStatusMessage(MessageId::IDS_FINISHED, {}));
    QTRY_COMPARE_WITH_TIMEOUT(program.bun()->statusText(), finished, 600000);
}

} // namespace

class TestDivisionFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { test::FreshStart(); }

    void checksumAndRecoveryFilesFromTheWindowAreReadByPelkCliAndPar2()
    {
        test::WorkingDirectory dir;
        const QString source = dir.createFile(QStringLiteral("report.doc"), 3000000);
        Program program;
        QVERIFY(program.waitActive());
        QVERIFY(program.shownAction(ID_FILE_CHECKSUM)->isChecked()); // on at first
        QCOMPARE(ChooseRecovery(program, QStringLiteral("2")), QStringLiteral("0"));
        Divide(program, source);

        const QStringList files = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
        QVERIFY2(files.contains(QStringLiteral("report.sha256")), qPrintable(files.join(u' ')));
        QVERIFY(files.contains(QStringLiteral("report.par2")));
        QString said;
        QCOMPARE(Run(QStringLiteral(PELK_CLI), {QStringLiteral("verify"), QStringLiteral("report.PLK")}, dir.path(),
                     &said),
                 0);
        QVERIFY2(said.contains(QStringLiteral("report.003: checksum OK")), qPrintable(said));
        QCOMPARE(Run(QStringLiteral("sha256sum"), {QStringLiteral("-c"), QStringLiteral("report.sha256")}, dir.path()),
                 0);
        const QString par2 = QStandardPaths::findExecutable(QStringLiteral("par2"));
        if (par2.isEmpty())
            QSKIP("par2 is not installed (scripts/setup.sh installs it)");
        QCOMPARE(Run(par2, {QStringLiteral("verify"), QStringLiteral("report.par2")}, dir.path(), &said), 0);
        // Two lost pieces come back from them.
        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("report.001"))));
        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("report.003"))));
        QCOMPARE(Run(par2, {QStringLiteral("repair"), QStringLiteral("report.par2")}, dir.path(), &said), 0);
    }

    // A piece damaged after the division: Verify set says so and names it in its details, which the user
    // copies; Repair set rebuilds it from the recovery files, and par2 finds the set whole again.
    void verifyFindsADamagedPieceAndRepairRebuildsIt()
    {
        test::WorkingDirectory dir;
        const QString source = dir.createFile(QStringLiteral("movie.avi"), 3000000);
        Program program;
        QVERIFY(program.waitActive());
        ChooseRecovery(program, QStringLiteral("1"));
        Divide(program, source);
        QFile piece(dir.filePath(QStringLiteral("movie.002")));
        QVERIFY(piece.open(QIODevice::ReadWrite));
        QVERIFY(piece.seek(1000));
        QVERIFY(piece.write("x", 1) == 1);
        piece.close();

        QTest::keyClick(program.bunFile(), Qt::Key_2, Qt::AltModifier);
        QVERIFY(program.ketsu()->isVisible());
        FileDialog::setNextFileName(dir.filePath(QStringLiteral("movie.PLK")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier);
        QTRY_COMPARE(program.ketsu()->fileEdit().text(), dir.filePath(QStringLiteral("movie.PLK")));

        const auto message = [](MessageId id) { return QString::fromStdString(FormatStatusMessage(id, {})); };
        QGuiApplication::clipboard()->clear();
        const QString details = ChooseSetCommand(program, Qt::Key_V);
        QCOMPARE(program.ketsu()->statusText(), message(MessageId::IDS_SETDAMAGED));
        const QStringList lines = details.split(u'\n');
        // A line per piece, what the recovery files can do, the verdict.
        QVERIFY2(lines.size() >= 4, qPrintable(details));
        QCOMPARE(lines[0], QStringLiteral("movie.001: checksum OK"));
        QVERIFY2(lines[1].contains(QStringLiteral("movie.002")) && lines[1] != QStringLiteral("movie.002: checksum OK"),
                 qPrintable(lines[1]));
        QCOMPARE(lines[2], QStringLiteral("movie.003: checksum OK"));
        QCOMPARE(lines.last(), message(MessageId::IDS_SETDAMAGED));
        QCOMPARE(QGuiApplication::clipboard()->text(), details);

        ChooseSetCommand(program, Qt::Key_P);
        QCOMPARE(program.ketsu()->statusText(), message(MessageId::IDS_FINISHED));
        QCOMPARE(ChooseSetCommand(program, Qt::Key_V).split(u'\n').last(), message(MessageId::IDS_SETWHOLE));
        const QString par2 = QStandardPaths::findExecutable(QStringLiteral("par2"));
        if (!par2.isEmpty())
            QCOMPARE(Run(par2, {QStringLiteral("verify"), QStringLiteral("movie.par2")}, dir.path()), 0);
    }

    // The choices hold for the next start; the checksum item toggles off and on again.
    void theChoicesAreRemembered()
    {
        test::WorkingDirectory dir;
        const QString source = dir.createFile(QStringLiteral("photo.jpg"), 1500000);
        {
            Program program;
            QVERIFY(program.waitActive());
            ChooseFromFileMenu(program, Qt::Key_C);
            QVERIFY(!program.shownAction(ID_FILE_CHECKSUM)->isChecked());
            QCOMPARE(ChooseRecovery(program, QStringLiteral("50%")), QStringLiteral("0"));
        }
        Program program;
        QVERIFY(program.waitActive());
        QVERIFY(!program.shownAction(ID_FILE_CHECKSUM)->isChecked());
        QCOMPARE(ChooseRecovery(program, QStringLiteral("50%")), QStringLiteral("50%"));
        Divide(program, source);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("photo.sha256"))));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("photo.par2"))));
        ChooseFromFileMenu(program, Qt::Key_C);
        QVERIFY(program.shownAction(ID_FILE_CHECKSUM)->isChecked());
    }

    void aRefusedAmountKeepsTheDialogOpenAndChangesNothing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("a fraction of a piece") << "1.5";
        QTest::newRow("a word") << "two";
        QTest::newRow("above 100%") << "101%";
    }
    void aRefusedAmountKeepsTheDialogOpenAndChangesNothing()
    {
        QFETCH(QString, typed);
        Program program;
        QVERIFY(program.waitActive());
        QCOMPARE(ChooseRecovery(program, QStringLiteral("3")), QStringLiteral("0"));
        QStringList boxes;
        QCOMPARE(ChooseRecovery(program, typed, &boxes), QStringLiteral("3"));
        QCOMPARE(boxes, QStringList(QStringLiteral("PELK|Enter a number of pieces or a percentage, or 0 for none.")));
        QCOMPARE(ChooseRecovery(program, QStringLiteral("0")), QStringLiteral("3"));
        QCOMPARE(QString::fromStdString(program.frame()->model().division().recoveryText()), QStringLiteral("0"));
    }
};

PELK_GUI_TEST_MAIN(TestDivisionFiles)
#include "test_division_files.moc"
