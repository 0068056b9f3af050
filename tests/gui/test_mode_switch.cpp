// Switching between dividing and combining mode: which form is shown, the View items' states, the caption,
// the keyboard focus, Ctrl+O reaching the visible form, and every form keeping its state across switches.

#include <QCheckBox>
#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>

#include "engine/messages/status_messages.h"
#include "program_fixture.h"
#include "ui/file_dialog.h"
#include "shell/pelk_doc.h"

using namespace pelk;
using namespace pelk::res;
using pelk::test::Program;

namespace {

// Drives a whole Program window through its dividing and combining modes and checks that the
// window agrees with the mode after each change. Tests switch by menu item, by key or through
// executeCommand, then hand the expected mode to VerifyMode, which compares both forms, the active
// view and the two View items. The longest test first fills both forms with distinct state,
// switches six more times and reads that state back. Key presses go to the widget that has the
// focus, so tests that press keys wait for the window to become active first. Settings and the
// prepared dialog file name outlive a Program, so they are reset before each run.
enum class Mode { Dividing, Combining };

// Everything the window shows of the current mode must agree with `mode`.
void VerifyMode(const Program& program, Mode mode)
{
    // A failed check returns from this helper alone: the test is marked as failed, but its caller
    // runs on.
    const bool dividing = mode == Mode::Dividing;
    // The two forms have different pointer types, so one arm is cast to the common base and the
    // other converts to it.
    CRunFormView* shown = dividing ? static_cast<CRunFormView*>(program.bun()) : program.ketsu();
    CRunFormView* hidden = dividing ? static_cast<CRunFormView*>(program.ketsu()) : program.bun();
    QVERIFY(shown->isVisible());
    // isHidden() asks for more than not being visible: the form itself must be hidden, not merely
    // sit inside a hidden parent.
    QVERIFY(hidden->isHidden());
    QCOMPARE(program.frame()->GetActiveView(), shown);
    // A widget can count as visible while the layout gives it no room, so the height is checked
    // too.
    QVERIFY(shown->geometry().height() > 0);

    QAction* bunItem = program.shownAction(ID_VIEW_BUN);
    QAction* ketsuItem = program.shownAction(ID_VIEW_KETSU);
    QCOMPARE(bunItem->isChecked(), dividing);
    // The current mode's item is checked and disabled, the other one unchecked and enabled. In
    // dividing mode that means checked and disabled for ID_VIEW_BUN.
    QCOMPARE(bunItem->isEnabled(), !dividing);
    QCOMPARE(ketsuItem->isChecked(), !dividing);
    QCOMPARE(ketsuItem->isEnabled(), dividing);
}

QString Message(MessageId id)
{
    // Expected texts are looked up by id, so rewording a message leaves these tests valid.
    return QString::fromStdString(LoadStatusMessage(id));
}

} // namespace

class TestModeSwitch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each test function and again before each data row, so no row sees
    // what an earlier one stored.
    void init()
    {
        test::ClearSettings();
        FileDialog::clearNextFileName();
    }

    void startsInDividingModeWithTheCombiningFormHidden()
    {
        Program program;
        QVERIFY(program.ketsu() != nullptr);
        // The hidden form must already live inside the frame; a form without a parent would become
        // a window of its own when shown.
        QCOMPARE(program.ketsu()->parentWidget()->window(), program.frame());
        VerifyMode(program, Mode::Dividing);
        QCOMPARE(program.frame()->windowTitle(), QStringLiteral("PELK"));
    }

    void aSecondCreateRequestIsIgnored()
    {
        Program program;
        CKETSUView* first = program.ketsu();
        program.frame()->OnCreateKetsuView();
        QCOMPARE(program.ketsu(), first);
        // The pointer comparison alone would miss a second form that was created but not stored,
        // so the frame's children are counted as well.
        QCOMPARE(program.frame()->findChildren<CKETSUView*>().size(), 1);
        VerifyMode(program, Mode::Dividing);
    }

    void switchesBackAndForthKeepingBothForms_data()
    {
        QTest::addColumn<bool>("byKeys");
        QTest::newRow("View menu") << false;
        QTest::newRow("Alt+1 and Alt+2") << true;
    }

    void switchesBackAndForthKeepingBothForms()
    {
        QFETCH(bool, byKeys);
        // Declared before Program and therefore destroyed after it, so the program is gone before
        // its directory object is.
        test::WorkingDirectory dir;
        Program program;
        // Without an active window QApplication::focusWidget() is null, and the key presses below
        // would have no target.
        QVERIFY(program.waitActive());

        // Dividing mode: a file, a size, the batch box and a refused run's message.
        program.bun()->fileEdit().SetPath("/nowhere/movie.avi");
        auto* sizes = Control<QComboBox>(program.bun(), IDC_SIZE);
        sizes->setCurrentIndex(2);
        Control<QCheckBox>(program.bun(), IDC_MAKEBATCH)->setChecked(true);
        // The path names no existing file, so the run ends at once with IDS_NOFILE. That leaves a
        // status text in this form that the later switches must not clear.
        Control<QPushButton>(program.bun(), IDC_EXECUTE)->click();
        const QString bunStatus = program.bun()->statusText();
        QCOMPARE(bunStatus, Message(MessageId::IDS_NOFILE));
        sizes->setFocus(); // each form gets back the control that had its focus

        const auto switchTo = [&](Mode mode) {
            // The id serves the menu row; the key row presses Alt+1 or Alt+2 on whichever control
            // has the focus, as a user would.
            const int id = mode == Mode::Dividing ? ID_VIEW_BUN : ID_VIEW_KETSU;
            if (byKeys)
                QTest::keyClick(QApplication::focusWidget(), mode == Mode::Dividing ? Qt::Key_1 : Qt::Key_2,
                                Qt::AltModifier);
            else
                program.shownAction(id)->trigger();
        };

        // Combining mode: an info file read, and a finished run.
        switchTo(Mode::Combining);
        VerifyMode(program, Mode::Combining);
        // The one piece that the info file below announces. Both must exist before Execute is
        // clicked, or the run could not finish.
        dir.createFile(QStringLiteral("report.001"), 70000);
        QFile info(dir.filePath(QStringLiteral("report.PLK")));
        QVERIFY(info.open(QIODevice::WriteOnly));
        info.write("report.doc\r\n1\r\n");
        // QFile buffers its writes, so the file is closed before the form reads it.
        info.close();
        // SetPath is given the path as bytes in the file system's encoding, hence encodeName;
        // text() is later compared with the QString form.
        program.ketsu()->fileEdit().SetPath(QFile::encodeName(info.fileName()));
        Control<QPushButton>(program.ketsu(), IDC_EXECUTE)->click();
        QCOMPARE(program.ketsu()->statusText(), Message(MessageId::IDS_FINISHED));
        // The run processed the events of the menus VerifyMode opened; offscreen, the last one stays the
        // active window after closing, where a window manager gives the activation back.
        program.frame()->activateWindow();
        // Activation arrives as an event, so the comparison is retried. setFocus() below shows in
        // focusWidget() only once the window is active.
        QTRY_COMPARE(QApplication::activeWindow(), program.frame());
        auto* recombine = Control<QPushButton>(program.ketsu(), IDC_EXECUTE);
        recombine->setFocus();

        // The loop starts in combining mode and asks for dividing first, so each of the six steps
        // is a real switch. Repeating it catches state that survives one switch but not the next.
        for (int round = 0; round < 3; ++round) {
            for (const Mode mode : {Mode::Dividing, Mode::Combining}) {
                switchTo(mode);
                VerifyMode(program, mode);
                QCOMPARE(program.frame()->windowTitle(), QStringLiteral("PELK"));
                QCOMPARE(QApplication::focusWidget(), mode == Mode::Dividing ? static_cast<QWidget*>(sizes) : recombine);
            }
        }

        QCOMPARE(program.bun()->fileEdit().text(), QStringLiteral("/nowhere/movie.avi"));
        // The output name was derived from the path: "/nowhere/movie.avi" gives "movie", even
        // though the file does not exist.
        QCOMPARE(Control<CPathEdit>(program.bun(), IDC_OUTNAME)->text(), QStringLiteral("movie"));
        QCOMPARE(sizes->currentIndex(), 2);
        QVERIFY(Control<QCheckBox>(program.bun(), IDC_MAKEBATCH)->isChecked());
        QCOMPARE(program.bun()->statusText(), bunStatus);
        QCOMPARE(program.ketsu()->fileEdit().text(), info.fileName());
        // This name comes from the first line of the info file, not from the file's own name, and
        // the piece count from the second line.
        QCOMPARE(Control<CPathEdit>(program.ketsu(), IDC_OUTNAME)->text(), QStringLiteral("report.doc"));
        QCOMPARE(program.ketsu()->pieceCount(), 1);
        QCOMPARE(program.ketsu()->statusText(), Message(MessageId::IDS_FINISHED));
        QCOMPARE(Control<QProgressBar>(program.ketsu(), IDC_PROGRESS_TOTAL)->value(), 1);
    }

    void theShownFormTakesTheFocus()
    {
        Program program;
        QVERIFY(program.waitActive());
        // The result is checked so that a refused switch stops the test here and not at a
        // misleading focus check.
        QVERIFY(program.frame()->executeCommand(ID_VIEW_KETSU));
        QCOMPARE(QApplication::focusWidget(), &program.ketsu()->fileEdit()); // its first control
        QVERIFY(program.frame()->executeCommand(ID_VIEW_BUN));
        QVERIFY(program.bun()->isAncestorOf(QApplication::focusWidget()));
    }

    void theCurrentModesKeyDoesNothing_data()
    {
        QTest::addColumn<bool>("combining");
        QTest::newRow("Alt+1 in dividing mode") << false;
        QTest::newRow("Alt+2 in combining mode") << true;
    }

    void theCurrentModesKeyDoesNothing()
    {
        QFETCH(bool, combining);
        Program program;
        QVERIFY(program.waitActive());
        if (combining)
            QVERIFY(program.frame()->executeCommand(ID_VIEW_KETSU));
        // After New the caption names the document; any switch would set it back to "PELK".
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::ControlModifier);
        const QString renewed = program.frame()->windowTitle();
        // A guard for the last comparison: if New left "PELK" in the caption, an unwanted switch
        // could not be noticed there.
        QVERIFY(renewed != QStringLiteral("PELK"));

        QTest::keyClick(QApplication::focusWidget(), combining ? Qt::Key_2 : Qt::Key_1, Qt::AltModifier);
        // The command is refused by its return value as well, since the current mode's item is
        // disabled.
        QCOMPARE(program.frame()->executeCommand(combining ? ID_VIEW_KETSU : ID_VIEW_BUN), false);
        VerifyMode(program, combining ? Mode::Combining : Mode::Dividing);
        QCOMPARE(program.frame()->windowTitle(), renewed);
    }

    void ctrlOBrowsesInTheVisibleForm()
    {
        test::WorkingDirectory dir;
        QFile info(dir.filePath(QStringLiteral("photo.plk")));
        QVERIFY(info.open(QIODevice::WriteOnly));
        // No piece files are created: browsing reads the name and the count of 2 from the info
        // file, and nothing is run.
        info.write("photo.jpg\r\n2\r\n");
        info.close();
        Program program;
        QVERIFY(program.waitActive());
        QVERIFY(program.frame()->executeCommand(ID_VIEW_KETSU));

        // The name is set before the key is pressed, because the dialog that the key opens takes
        // its answer from it.
        FileDialog::setNextFileName(info.fileName());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier);
        QTRY_COMPARE(program.ketsu()->fileEdit().text(), info.fileName());
        QCOMPARE(Control<CPathEdit>(program.ketsu(), IDC_OUTNAME)->text(), QStringLiteral("photo.jpg"));
        QVERIFY(FileDialog::lastFilter().startsWith(QStringLiteral("*.PLK")));
        // The hidden form must not receive the file as well.
        QVERIFY(program.bun()->fileEdit().text().isEmpty());

        // Back in dividing mode the same key browses there.
        QVERIFY(program.frame()->executeCommand(ID_VIEW_BUN));
        FileDialog::setNextFileName(info.fileName());
        // Here the command's action is triggered directly; the key itself is covered by the first
        // half.
        program.action(ID_FILE_OPEN)->trigger();
        QTRY_COMPARE(program.bun()->fileEdit().text(), info.fileName());
        // Still the 2 from photo.plk, so browsing in dividing mode left the hidden form alone.
        QCOMPARE(program.ketsu()->pieceCount(), 2);
    }

    void newRenewsBothFormsAndKeepsTheMode()
    {
        Program program;
        QVERIFY(program.frame()->executeCommand(ID_VIEW_KETSU));
        QVERIFY(program.frame()->executeCommand(ID_FILE_NEW));
        VerifyMode(program, Mode::Combining);
        QCOMPARE(program.frame()->windowTitle(), program.app.document()->GetTitle() + QStringLiteral(" - PELK"));
        // The dividing form is hidden at this point and must be renewed all the same. A renewal
        // that appended to the old size list instead of refilling it would count more than 4.
        QCOMPARE(Control<QComboBox>(program.bun(), IDC_SIZE)->count(), 4);
        // The caption names the document only until the next switch.
        QVERIFY(program.frame()->executeCommand(ID_VIEW_BUN));
        QCOMPARE(program.frame()->windowTitle(), QStringLiteral("PELK"));
    }
};

// The class is defined in this source file, so its moc output is included at the end, after the
// full definition.
PELK_GUI_TEST_MAIN(TestModeSwitch)
#include "test_mode_switch.moc"
