// The whole window: start-up, caption, position, status bar, menu states and prompts, accelerators, New,
// Save, About, and the language of the resources under each locale.

#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include "forms/bun_view.h"
#include "gui_test_support.h"
#include "program_fixture.h"
#include "res/resource_ids.h"
#include "shell/about_dlg.h"
#include "ui/file_dialog.h"
#include "shell/main_frame.h"
#include "shell/pelk_app.h"
#include "shell/pelk_doc.h"
#include "shell/status_bar.h"

using namespace pelk;
using namespace pelk::res;

using test::Program;

// Drives the running window from outside, by key presses, menu actions and command ids, and reads
// the result from widgets, stored settings and files. Qt Test calls init before each test function
// and again before each data row, and the tests that need a window build their own Program on the
// stack, so it ends with the test. Whatever start-up reads (settings, locale variables, command
// line) has to be in place before that Program is constructed. The file dialog is answered in
// advance through FileDialog::setNextFileName, and an answer still waiting afterwards shows that
// no dialog asked for it. Effects that need the event loop are awaited with the QTRY macros, and
// immediate ones are compared directly.
class TestMainFrame : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before every data row as well as every function. The clipboard outlives a single test,
    // so it is emptied here to keep the text one row puts there from reaching the next.
    void init()
    {
        test::FreshStart();
        QGuiApplication::clipboard()->clear();
    }

    // Equal minimum and maximum sizes are what make the window fixed. No X or Y is written here,
    // so the position checked is the one used when the test stores none.
    void startsAsAFixedWindowAroundTheForm()
    {
        Program program;
        CMainFrame* frame = program.frame();
        QVERIFY(frame->isVisible());
        QCOMPARE(frame->windowTitle(), QStringLiteral("PELK"));
        QCOMPARE(frame->pos(), QPoint(0, 0));
        QCOMPARE(frame->minimumSize(), frame->maximumSize());
        QVERIFY(!(frame->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(frame->windowFlags() & Qt::WindowMinimizeButtonHint);
        QCOMPARE(program.bun()->size(), program.bun()->sizeHint()); // the client area fits the form
        QVERIFY(!frame->windowIcon().isNull());
        QCOMPARE(frame->statusBarWidget()->messageText(), QStringLiteral("Ready"));
    }

    // The last row holds the byte 0xE9, which is not valid UTF-8 before a full stop. The path must
    // keep that byte, while the displayed name shows U+FFFD in its place, the bytes EF BF BD.
    void commandLineReachesTheFileField_data()
    {
        QTest::addColumn<QByteArray>("commandLine");
        QTest::addColumn<QString>("baseName");
        QTest::newRow("nothing given") << QByteArray() << QString();
        QTest::newRow("a file") << QByteArray("/data/report.doc") << QStringLiteral("report");
        QTest::newRow("not UTF-8") << QByteArray("/data/caf\xe9.doc") << QString::fromUtf8("caf\xef\xbf\xbd");
    }
    // Compares the path as raw bytes and the output name as text, since the two differ once a byte
    // cannot be decoded. For /data/report.doc the name loses both directory and extension and
    // becomes report. A file given at start leaves the caption alone.
    void commandLineReachesTheFileField()
    {
        QFETCH(QByteArray, commandLine);
        QFETCH(QString, baseName);
        Program program(commandLine);
        QCOMPARE(program.bunFile()->Path(), commandLine);
        QCOMPARE(Control<CPathEdit>(program.bun(), IDC_OUTNAME)->text(), baseName);
        QCOMPARE(program.frame()->windowTitle(), QStringLiteral("PELK"));
    }

    // Needs no window because CommandLineTail is static. It skips argv[0] and joins the rest with
    // one space, so an unquoted path containing a space arrives whole; with a count of 1 the
    // result is empty.
    void commandLineTailJoinsTheWords()
    {
        char program[] = "pelk";
        char first[] = "my";
        char second[] = "file.doc";
        char* argv[] = {program, first, second};
        QCOMPARE(CPELKApp::CommandLineTail(3, argv), QByteArray("my file.doc"));
        QCOMPARE(CPELKApp::CommandLineTail(1, argv), QByteArray());
    }

    // Follows one document through New, a cancelled Save, a Save under a chosen name and a second
    // Save. The steps build on each other: the last one depends on the name the third has set.
    void captionAfterNewAndSave()
    {
        test::WorkingDirectory dir;
        Program program;
        QVERIFY(program.waitActive());
        QCOMPARE(program.frame()->windowTitle(), QStringLiteral("PELK"));

        QTest::keyClick(program.bunFile(), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(program.frame()->windowTitle(), QString::fromUtf8("無題 - PELK"));

        FileDialog::setNextFileName(QString()); // Cancel: nothing written, caption kept
        QTest::keyClick(program.bunFile(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(program.frame()->windowTitle(), QString::fromUtf8("無題 - PELK"));
        // Has to come before createFile below, because the directory is still empty only up to
        // that point.
        QVERIFY(QDir(dir.path()).isEmpty());

        // The file exists with content beforehand, so a size of 0 after saving proves that Save
        // replaced it with an empty file instead of leaving it untouched.
        const QString saved = dir.createFile(QStringLiteral("notes.pelk"), 100);
        FileDialog::setNextFileName(saved);
        QTest::keyClick(program.bunFile(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(QFileInfo(saved).size(), 0);
        QCOMPARE(program.frame()->windowTitle(), QStringLiteral("notes.pelk - PELK"));

        // Saved once, it saves there again without asking.
        dir.createFile(QStringLiteral("notes.pelk"), 100);
        // A bait answer: if the second Save asked for a name, it would consume this one and write
        // never.txt. The checks below want the answer still waiting and notes.pelk emptied again.
        FileDialog::setNextFileName(dir.filePath(QStringLiteral("never.txt")));
        QTest::keyClick(program.bunFile(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(FileDialog::hasNextFileName());
        QCOMPARE(QFileInfo(saved).size(), 0);
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("never.txt"))));
    }

    // New reloads the size list and resets the selection but keeps the file path the user has
    // entered.
    void newRenewsTheFormInPlace()
    {
        Program program;
        QVERIFY(program.waitActive());
        auto* sizes = Control<QComboBox>(program.bun(), IDC_SIZE);
        sizes->setCurrentIndex(2);
        // Written after the Program was built, so the new entry can reach the list only if New
        // reads the setting again. It then appears as the fourth item, index 3, and the selection
        // goes from 2 back to 0.
        test::WriteSetting("USERSIZE", 64000);
        program.bunFile()->SetPath("/data/kept.doc");
        QTest::keyClick(program.bunFile(), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(sizes->count(), 4);
        QCOMPARE(sizes->itemText(3), QStringLiteral("64000"));
        QCOMPARE(sizes->currentIndex(), 0);
        QCOMPARE(program.bunFile()->text(), QStringLiteral("/data/kept.doc"));
        QCOMPARE(program.app.mainFrame(), program.frame()); // the same window, no second document
    }

    // A negative coordinate is an ordinary value and must be stored as it is. In the second row
    // the window is moved to 100,100 before it is minimised, yet 7,9 stays stored.
    void positionIsStoredOnClose_data()
    {
        QTest::addColumn<QPoint>("moveTo");
        QTest::addColumn<bool>("minimise");
        QTest::addColumn<QPoint>("stored");
        QTest::newRow("moved") << QPoint(-20, 35) << false << QPoint(-20, 35);
        QTest::newRow("minimised keeps the stored value") << QPoint(100, 100) << true << QPoint(7, 9);
    }
    void positionIsStoredOnClose()
    {
        QFETCH(QPoint, moveTo);
        QFETCH(bool, minimise);
        QFETCH(QPoint, stored);
        // The position is read at start-up, so both values must be stored before the Program below
        // is constructed.
        test::WriteSetting("X", 7);
        test::WriteSetting("Y", 9);
        Program program;
        QCOMPARE(program.frame()->pos(), QPoint(7, 9));
        program.frame()->move(moveTo);
        if (minimise) {
            program.frame()->showMinimized();
            // The window system may minimise with a delay. Exiting earlier could store the moved
            // position as if the window were still normal.
            QTRY_VERIFY(program.frame()->isMinimized());
        }
        // A disabled action ignores trigger(), so this check tells a greyed-out Exit apart from an
        // Exit that fails to close the window.
        QVERIFY(program.action(ID_APP_EXIT)->isEnabled());
        program.action(ID_APP_EXIT)->trigger();
        QVERIFY(!program.frame()->isVisible());
        QCOMPARE(test::StoredSetting("X").toInt(), stored.x());
        QCOMPARE(test::StoredSetting("Y").toInt(), stored.y());
    }

    // Stored coordinates are replaced only when the window was really moved. The first run
    // corrects the position for display and closes without a move, so 50000 and -40000 survive;
    // the second moves to 30,40 and stores that.
    void aPositionOnNoScreenIsBroughtBackButKept()
    {
        test::WriteSetting("X", 50000);
        // Each run has its own block so that the first Program is destroyed before the second
        // starts and reads the settings.
        test::WriteSetting("Y", -40000);
        {
            Program program;
            const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
            QVERIFY(screen.contains(program.frame()->pos()));
            program.frame()->close();
        }
        QCOMPARE(test::StoredSetting("X").toInt(), 50000); // its screen may come back
        QCOMPARE(test::StoredSetting("Y").toInt(), -40000);
        {
            Program program;
            program.frame()->move(30, 40);
            program.frame()->close();
        }
        QCOMPARE(test::StoredSetting("X").toInt(), 30); // moved by the user: the new place counts
        QCOMPARE(test::StoredSetting("Y").toInt(), 40);
    }

    // The window keeps its size while the bar is hidden, so the bar's height goes to the form.
    void statusBarToggles()
    {
        Program program;
        CMainFrame* frame = program.frame();
        QMenu* view = program.menuOf(ID_VIEW_STATUS_BAR);
        QAction* toggle = program.action(ID_VIEW_STATUS_BAR);
        const QSize frameSize = frame->size();
        const int formHeight = program.bun()->height();

        // The check mark is brought up to date when the menu is about to show, so the menu is
        // popped up before each reading of isChecked.
        view->popup(frame->mapToGlobal(QPoint(0, 0)));
        QVERIFY(toggle->isChecked());
        view->hide();
        toggle->trigger();
        QVERIFY(frame->statusBarWidget()->isHidden());
        // Layout changes are applied later from the event loop, hence the wait; the frame size is
        // compared after it, when a resize would have shown.
        QTRY_VERIFY(program.bun()->height() > formHeight); // the form takes the freed space
        QCOMPARE(frame->size(), frameSize);
        view->popup(frame->mapToGlobal(QPoint(0, 0)));
        QVERIFY(!toggle->isChecked());
        view->hide();

        toggle->trigger();
        QVERIFY(!frame->statusBarWidget()->isHidden());
    }

    // New fits the window to the form as start-up does: it shrinks where the client area is larger and
    // never grows, so a status bar shown again after New makes the form scroll instead of covering it.
    void newFitsTheWindowToTheFormAndNeverGrowsIt()
    {
        Program program;
        QVERIFY(program.waitActive());
        CMainFrame* frame = program.frame();
        const QSize started = frame->size();
        QVERIFY(frame->executeCommand(ID_FILE_NEW));
        QCOMPARE(frame->size(), started); // nothing to shrink

        // Measured while the bar is still shown, since the next command hides it. With a bar of 20
        // pixels, a window 300 high must be 280 high after New.
        const int barHeight = frame->statusBarWidget()->height();
        QVERIFY(frame->executeCommand(ID_VIEW_STATUS_BAR));
        QVERIFY(frame->executeCommand(ID_FILE_NEW));
        QCOMPARE(frame->size(), started - QSize(0, barHeight));
        QTRY_COMPARE(program.bun()->size(), program.bun()->sizeHint());

        // The bar returns to a window that is already shorter by its height, and New does not grow
        // it back. The client area is now too low for the form, which is why a vertical scroll bar
        // is expected.
        QVERIFY(frame->executeCommand(ID_VIEW_STATUS_BAR));
        QVERIFY(frame->executeCommand(ID_FILE_NEW));
        QCOMPARE(frame->size(), started - QSize(0, barHeight));
        auto* client = frame->findChild<QScrollArea*>();
        QVERIFY(client != nullptr);
        auto* statusLine = Control<QLabel>(program.bun(), IDC_STATUS);
        QTRY_VERIFY(client->verticalScrollBar()->isVisible());
        // Scrolls the form's status label into view with no margin. The viewport clips its
        // contents, so the label is fully visible exactly when its rectangle, mapped to the
        // viewport, lies inside the viewport's own.
        client->ensureWidgetVisible(statusLine, 0, 0);
        const QRect shown(statusLine->mapTo(client->viewport(), QPoint(0, 0)), statusLine->size());
        QVERIFY(client->viewport()->rect().contains(shown));
        // The same label, this time in the frame's coordinates, to compare it with the place of
        // the status bar.
        QVERIFY(!frame->statusBarWidget()->geometry().intersects(
            QRect(statusLine->mapTo(frame, QPoint(0, 0)), statusLine->size())));
    }

    // The greeting's three lines are drawn whole: a taller box shows no more of them.
    void theAboutBoxShowsItsGreetingWhole()
    {
        Program program;
        // The box is never shown: grab() renders a widget off screen, so no modal loop is needed.
        CAboutDlg about(program.frame());
        QLabel* greeting = nullptr;
        const auto labels = about.findChildren<QLabel*>();
        for (QLabel* label : labels) {
            // Two line breaks mean three lines of text, which is how the greeting is told from the
            // other labels.
            if (label->text().count(QLatin1Char('\n')) == 2)
                greeting = label;
        }
        QVERIFY(greeting != nullptr);
        // Counts the pixels darker than mid-grey (below 128 of 255) as a measure of how much text
        // is drawn. Each comparison adds 0 or 1.
        const auto ink = [greeting] {
            const QImage image = greeting->grab().toImage();
            int dark = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    dark += qGray(image.pixel(x, y)) < 128;
            return dark;
        };
        const int asBuilt = ink();
        // If the label cut off part of its text, doubling the height would reveal more dark
        // pixels. The first count therefore has to be taken before this line.
        greeting->resize(greeting->width(), greeting->height() * 2);
        // Guards against an empty picture, where 0 would equal 0 and the comparison below would
        // prove nothing.
        QVERIFY(asBuilt > 0);
        QCOMPARE(asBuilt, ink());
    }

    // The divide command is disabled as far as the frame itself is concerned, which gives the test
    // one row for the opposite outcome.
    void menuStatesBeforeTheMenuShows_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("open") << ID_FILE_OPEN << true;
        QTest::newRow("exit") << ID_APP_EXIT << true;
        QTest::newRow("status bar") << ID_VIEW_STATUS_BAR << true;
        QTest::newRow("about") << ID_APP_ABOUT << true;
        QTest::newRow("divide (no handler here)") << ID_VIEW_BUN << false;
    }
    void menuStatesBeforeTheMenuShows()
    {
        QFETCH(int, id);
        QFETCH(bool, enabled);
        Program program;
        QCOMPARE(program.frame()->commandState(id).enabled, enabled);
        QMenu* menu = program.menuOf(id);
        // The action is deliberately set to the wrong state. For Open that is disabled, and it
        // must read enabled after the popup, which happens only if showing the menu asks for the
        // state again.
        program.action(id)->setEnabled(!enabled); // the state query, not the last state, decides
        menu->popup(program.frame()->mapToGlobal(QPoint(0, 0)));
        QCOMPARE(program.action(id)->isEnabled(), enabled);
        menu->hide();
        // Unhandled commands stay out of reach of the keyboard and menu alike.
        QCOMPARE(program.frame()->commandState(ID_EDIT_COPY).enabled, false);
        // executeCommand returns whether the command was handled, so false is the expected answer
        // here, and other tests can wrap the call in QVERIFY.
        QCOMPARE(program.frame()->executeCommand(ID_NEXT_PANE), false);
    }

    // Hovering an entry puts its prompt in the pane, and closing the menu must bring the idle text
    // back, or the prompt of a command nobody is pointing at would remain.
    void menuPromptsShowInTheMessagePane()
    {
        Program program;
        QMenu* file = program.menuOf(ID_FILE_OPEN);
        file->popup(program.frame()->mapToGlobal(QPoint(0, 0)));
        program.action(ID_FILE_OPEN)->hover();
        QCOMPARE(program.frame()->statusBarWidget()->messageText(), QStringLiteral("Open an existing document"));
        file->hide();
        QCOMPARE(program.frame()->statusBarWidget()->messageText(), QStringLiteral("Ready"));
    }

    // Keys and modifiers travel as plain int columns and are cast back to the Qt types where the
    // key is sent.
    void editingKeysDoNothingInTheFileField_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Ctrl+C") << int(Qt::Key_C) << int(Qt::ControlModifier);
        QTest::newRow("Ctrl+V") << int(Qt::Key_V) << int(Qt::ControlModifier);
        QTest::newRow("Ctrl+X") << int(Qt::Key_X) << int(Qt::ControlModifier);
        QTest::newRow("Ctrl+Z") << int(Qt::Key_Z) << int(Qt::ControlModifier);
        QTest::newRow("Ctrl+Insert") << int(Qt::Key_Insert) << int(Qt::ControlModifier);
        QTest::newRow("Shift+Insert") << int(Qt::Key_Insert) << int(Qt::ShiftModifier);
        QTest::newRow("Shift+Delete") << int(Qt::Key_Delete) << int(Qt::ShiftModifier);
        QTest::newRow("Alt+Backspace") << int(Qt::Key_Backspace) << int(Qt::AltModifier);
        QTest::newRow("F6") << int(Qt::Key_F6) << int(Qt::NoModifier);
        QTest::newRow("Alt+1") << int(Qt::Key_1) << int(Qt::AltModifier);
    }
    // Sets the field up so that a working copy, cut, paste, delete or undo would be noticed, then
    // sends the key and expects text, clipboard and caption unchanged.
    void editingKeysDoNothingInTheFileField()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Program program;
        QVERIFY(program.waitActive());
        CDropEdit* field = program.bunFile();
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("/data/typed.doc"));
        // Typing /data/typed.doc, stepping left once and erasing leaves /data/typed.dc. An undo
        // that worked would alter this text.
        QTest::keyClick(field, Qt::Key_Left); // a change the undo key could take back
        QTest::keyClick(field, Qt::Key_Backspace);
        // With everything selected, a cut or delete would empty the field and a paste would
        // replace it. The clipboard holds a different text, so a copy would show as well.
        field->selectAll();
        QGuiApplication::clipboard()->setText(QStringLiteral("CLIP"));
        const QString before = field->text();

        QTest::keyClick(field, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(field->text(), before);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("CLIP"));
        QCOMPARE(program.frame()->windowTitle(), QStringLiteral("PELK"));

        // Other keys still reach the field, and its context menu still edits.
        QTest::keyClick(field, Qt::Key_End);
        // End has dropped the selection, so the letter is appended instead of replacing the text.
        QTest::keyClick(field, Qt::Key_Q);
        QVERIFY(field->text().endsWith(QLatin1Char('q')));
        // The caller owns the menu Qt creates here, hence the unique_ptr. It is built while the
        // clipboard holds text, as the Paste entry is enabled according to the state at creation.
        std::unique_ptr<QMenu> context(field->createStandardContextMenu());
        field->selectAll();
        QAction* paste = nullptr;
        const auto entries = context->actions();
        for (QAction* entry : entries) {
            // Access-key marks are removed and just the start compared, because a shortcut name
            // may follow the word in the entry's text.
            if (entry->text().remove(QLatin1Char('&')).startsWith(QStringLiteral("Paste")))
                paste = entry;
        }
        QVERIFY(paste != nullptr && paste->isEnabled());
        // The whole text is selected again by now, so pasting replaces it and leaves exactly CLIP.
        paste->trigger();
        QCOMPARE(field->text(), QStringLiteral("CLIP"));
    }

    // Access keys of the visible form's labels come before the menu bar's, as in a dialog; other access keys
    // still open their menus.
    void accessKeysOfTheFormComeBeforeTheMenuBar_data()
    {
        // The same key may lead to different fields: Alt+F goes to the file field of whichever
        // form is visible. A focusedId of 0 marks the row where a menu should open.
        QTest::addColumn<bool>("combining");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("focusedId"); // 0: the key opens a menu
        QTest::newRow("Alt+F, dividing") << false << int(Qt::Key_F) << int(IDC_BUN_FILE);
        QTest::newRow("Alt+S, dividing") << false << int(Qt::Key_S) << int(IDC_SIZE);
        QTest::newRow("Alt+F, combining") << true << int(Qt::Key_F) << int(IDC_KETSU_FILE);
        QTest::newRow("Alt+V opens the View menu") << false << int(Qt::Key_V) << 0;
    }
    void accessKeysOfTheFormComeBeforeTheMenuBar()
    {
        QFETCH(bool, combining);
        QFETCH(int, key);
        QFETCH(int, focusedId);
        Program program;
        QVERIFY(program.waitActive());
        if (combining)
            program.action(ID_VIEW_KETSU)->trigger();
        QWidget* form = combining ? static_cast<QWidget*>(program.ketsu()) : program.bun();
        // Focus starts on the button, so the field can hold it at the end only because the access
        // key moved it there.
        Control<QPushButton>(form, IDC_EXECUTE)->setFocus();

        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::AltModifier);
        if (focusedId == 0) {
            QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
            // Closes the popup before returning, so that it is not still open when the Program is
            // destroyed.
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
            return;
        }
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
        QCOMPARE(QApplication::focusWidget(), Control<QWidget>(form, focusedId));
    }

    // The chosen path must land in the file field and its base name in the output name: movie.avi
    // gives movie.
    void ctrlOBrowsesInTheVisibleForm()
    {
        test::WorkingDirectory dir;
        const QString chosen = dir.createFile(QStringLiteral("movie.avi"), 10);
        Program program;
        QVERIFY(program.waitActive());
        auto* sizes = Control<QComboBox>(program.bun(), IDC_SIZE);
        // The key is sent from the size list on purpose, since a list would normally take a letter
        // as a search. The unchanged index at the end shows it did not.
        sizes->setFocus();
        FileDialog::setNextFileName(chosen);
        QTest::keyClick(sizes, Qt::Key_O, Qt::ControlModifier);
        // Checked without running the event loop; the wait on the next line then lets the deferred
        // browse dialog take its answer.
        QCOMPARE(program.bunFile()->text(), QString()); // the browse opens after the command has finished
        QTRY_COMPARE(program.bunFile()->text(), chosen);
        QCOMPARE(Control<CPathEdit>(program.bun(), IDC_OUTNAME)->text(), QStringLiteral("movie"));
        QCOMPARE(sizes->currentIndex(), 0); // the key did not reach the list
    }

    // The two modal dialogs offer close only; when the window system minimises one all the same, it and the
    // main window come back, so the program never hides behind an icon with its dialog still modal.
    void modalDialogsComeBackFromMinimising_data()
    {
        QTest::addColumn<int>("command");
        QTest::newRow("piece size") << int(ID_FILE_USERSIZE);
        QTest::newRow("about") << int(ID_APP_ABOUT);
    }
    void modalDialogsComeBackFromMinimising()
    {
        QFETCH(int, command);
        Program program;
        QVERIFY(program.waitActive());
        // Both flags start at the failing value, so a callback that never gets to measure anything
        // cannot make the test pass.
        bool offersMinimise = true;
        bool cameBack = false;
        // executeCommand blocks until the dialog closes, so the checks are queued first and run
        // inside the dialog's own event loop. The captured locals stay alive because the call
        // returns only after that.
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog != nullptr);
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            offersMinimise = dialog->windowFlags().testFlag(Qt::WindowMinimizeButtonHint) ||
                             dialog->windowFlags().testFlag(Qt::WindowMaximizeButtonHint);
            dialog->showMinimized();
            // Waits on all three conditions together, as the dialog and the main window may be
            // restored at different moments.
            cameBack = QTest::qWaitFor([&] {
                return !dialog->isMinimized() && dialog->isVisible() && !program.frame()->isMinimized();
            });
            // Ends the modal loop; without it executeCommand below would not return.
            dialog->reject();
        });
        QVERIFY(program.frame()->executeCommand(command));
        QVERIFY(!offersMinimise);
        QVERIFY(cameBack);
    }

    void acceleratorsDoNotApplyInTheAboutBox()
    {
        Program program;
        QVERIFY(program.waitActive());
        // An answer for a dialog that must not open. Ctrl+O getting through to the main window
        // would use it up.
        FileDialog::setNextFileName(QStringLiteral("/never/chosen"));
        QString caption;
        bool ownerDisabled = false;
        // Queued before the box opens, for the same reason as in the minimising test: trigger()
        // does not return until the box is closed, which the Escape at the end does.
        QTimer::singleShot(0, this, [&] {
            auto* about = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget());
            QVERIFY(about != nullptr);
            caption = about->windowTitle();
            ownerDisabled = !program.frame()->isEnabled() || QApplication::activeModalWidget() != program.frame();
            QTest::keyClick(about, Qt::Key_O, Qt::ControlModifier);
            QTest::keyClick(about, Qt::Key_N, Qt::ControlModifier);
            QTest::keyClick(about, Qt::Key_Escape);
        });
        program.action(ID_APP_ABOUT)->trigger();
        QCOMPARE(caption, QStringLiteral("About PELK"));
        QVERIFY(ownerDisabled);
        // Ctrl+O opens its dialog only after the command has finished, so pending events are run
        // first; otherwise a browse still waiting in the queue would be missed.
        QCoreApplication::processEvents();
        QVERIFY(FileDialog::hasNextFileName());
        // A Ctrl+N that reached the frame would have changed the caption to the untitled one.
        QCOMPARE(program.frame()->windowTitle(), QStringLiteral("PELK"));
    }

    // LC_ALL decides before LC_MESSAGES, and that before LANG. In the LC_ALL row fr_FR wins over
    // two Japanese values, giving English, which is also the result when nothing is set. The
    // encoding suffix does not matter: ja_JP.eucJP still counts as Japanese.
    void resourcesFollowTheLocale_data()
    {
        QTest::addColumn<QByteArray>("lcAll");
        QTest::addColumn<QByteArray>("lcMessages");
        QTest::addColumn<QByteArray>("lang");
        QTest::addColumn<bool>("japanese");
        QTest::newRow("LANG ja") << QByteArray() << QByteArray() << QByteArray("ja_JP.UTF-8") << true;
        QTest::newRow("LANG en") << QByteArray() << QByteArray() << QByteArray("en_US.UTF-8") << false;
        QTest::newRow("LC_MESSAGES over LANG") << QByteArray() << QByteArray("ja_JP.eucJP") << QByteArray("de_DE")
                                               << true;
        QTest::newRow("LC_ALL over all") << QByteArray("fr_FR") << QByteArray("ja_JP") << QByteArray("ja_JP")
                                         << false;
        QTest::newRow("nothing set") << QByteArray() << QByteArray() << QByteArray() << false;
    }
    void resourcesFollowTheLocale()
    {
        QFETCH(QByteArray, lcAll);
        QFETCH(QByteArray, lcMessages);
        QFETCH(QByteArray, lang);
        QFETCH(bool, japanese);
        // An empty column stands for a variable that is not set at all, so it is removed instead
        // of being set to an empty string.
        const auto set = [](const char* name, const QByteArray& value) {
            if (value.isEmpty())
                qunsetenv(name);
            else
                qputenv(name, value);
        };
        set("LC_ALL", lcAll);
        set("LC_MESSAGES", lcMessages);
        set("LANG", lang);
        // Constructed after the variables are set, since the checks below expect the language they
        // select.
        Program program;
        const QString fileMenu = program.frame()->menuBar()->actions().front()->text();
        QCOMPARE(fileMenu, japanese ? QString::fromUtf8("ﾌｧｲﾙ(&F)") : QStringLiteral("&File"));
        QCOMPARE(Control<QPushButton>(program.bun(), IDC_EXECUTE)->text(),
                 japanese ? QString::fromUtf8("分割(&B)") : QStringLiteral("divide(&B)"));
        // No file has been entered, so the click ends in an error message at once, which shows the
        // language of the engine's texts next to that of the resources.
        Control<QPushButton>(program.bun(), IDC_EXECUTE)->click(); // the engine's message agrees
        QCOMPARE(Control<QLabel>(program.bun(), IDC_STATUS)->text(),
                 japanese ? QString::fromUtf8("ファイル名不明") : QStringLiteral("file not specified"));
        // Qt's own texts follow the resources: the fields' menus, the file dialogs.
        const std::unique_ptr<QMenu> fieldMenu(program.bunFile()->createStandardContextMenu());
        QCOMPARE(fieldMenu->actions().front()->text().startsWith(QStringLiteral("&Undo")), !japanese);
        // The framework's own texts are Japanese whatever the locale, the browse dialog's caption too.
        FileDialog::setNextFileName(QString());
        // The answer set above is Cancel, so the call returns without choosing a file and leaves
        // the caption behind for lastCaption().
        program.bun()->OnRef();
        QCOMPARE(FileDialog::lastCaption(), QString::fromUtf8("開く"));
        program.frame()->executeCommand(ID_FILE_NEW);
        QCOMPARE(program.frame()->windowTitle(), QString::fromUtf8("無題 - PELK"));
        qunsetenv("LC_MESSAGES");
        qunsetenv("LANG");
    }
};

// The moc output is included after this line because a class with Q_OBJECT defined in a .cpp file
// needs its generated code in the same translation unit.
PELK_GUI_TEST_MAIN(TestMainFrame)
#include "test_main_frame.moc"
