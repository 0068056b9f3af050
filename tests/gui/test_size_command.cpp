// The piece-size command of the main window, in both modes: the dialog opens with the stored size, and OK
// stores the new size and replaces the list's fourth item, keeping the selection without a notification.

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include "forms/size_dlg.h"
#include "program_fixture.h"
#include "ui/message_box.h"
#include "ui/settings_store.h"

using namespace pelk;
using namespace pelk::res;
using pelk::test::Program;

namespace {

// Runs the command; while its dialog is open, notes what the field shows, puts `text` there and presses
// OK (or Cancel).
QString RunSizeCommand(Program& program, const QString& text, bool ok = true)
{
    // The timer's function writes to this local by reference, which works because the command
    // returns only after the dialog has closed.
    QString opened;
    // Queued before the command is run: the command blocks in the dialog's own event loop, and
    // that loop is what fires the timer.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CSizeDlg*>(QApplication::activeModalWidget());
        // A failure here leaves only this function, not the helper around it; the test is still
        // marked as failed.
        QVERIFY(dialog != nullptr);
        opened = dialog->sizeEdit().text();
        dialog->sizeEdit().setText(text);
        // The click is handled before it returns, so the visibility check that follows already
        // tells whether the dialog accepted the text.
        Control<QPushButton>(dialog, ok ? IDOK : IDCANCEL)->click();
        if (dialog->isVisible())
            dialog->reject(); // a refused text must not leave the test hanging
    });
    program.frame()->executeCommand(ID_FILE_USERSIZE);
    return opened;
}

QStringList Items(const QComboBox* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    return items;
}

} // namespace

// Each test stores its settings before it constructs a Program, so that the window starts from
// them. The size command is then run through its modal dialog, and the outcome is read from the
// store and from the list in the division form.
class TestSizeCommand : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { test::ClearSettings(); }

    void opensWithTheStoredSize_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        // An invalid variant stands for an absent setting: the test then skips the write and
        // expects the default of 1.
        QTest::newRow("nothing stored") << QVariant() << "1";
        QTest::newRow("stored") << QVariant(1000000) << "1000000";
        // The highest 32-bit unsigned value, which a signed 32-bit read could not return.
        QTest::newRow("largest") << QVariant(4294967295u) << "4294967295";
        QTest::newRow("unreadable") << QVariant(QStringLiteral("lots")) << "1";
    }

    void opensWithTheStoredSize()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        if (stored.isValid())
            test::WriteSetting(settings::kUserSize, stored);
        Program program;
        // Passing false presses Cancel, so the empty text put in the field is never submitted.
        QCOMPARE(RunSizeCommand(program, QString(), false), shown);
    }

    // Typed keys as the user presses them: Enter clicks the button that has the focus, and the default
    // button OK while the field has it.
    void enterClicksTheFocusedButton_data()
    {
        // Tab presses made from the field before Enter: one reaches OK, two reach Cancel, where
        // the 5 stored beforehand must survive.
        QTest::addColumn<int>("tabs");
        QTest::addColumn<QString>("stored");
        QTest::newRow("in the field: OK") << 0 << "888";
        QTest::newRow("on OK") << 1 << "888";
        QTest::newRow("on Cancel") << 2 << "5";
    }

    void enterClicksTheFocusedButton()
    {
        QFETCH(int, tabs);
        QFETCH(QString, stored);
        test::WriteSetting(settings::kUserSize, 5);
        Program program;
        QVERIFY(program.waitActive());
        // Both flags are set inside the timer's function and checked after the command returns, so
        // a failed check cannot leave the dialog open.
        bool focused = false;
        bool closed = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<CSizeDlg*>(QApplication::activeModalWidget());
            if (dialog == nullptr)
                return;
            // The field can take the keyboard focus only once the dialog's window is active, hence
            // the two waits in this order.
            focused = QTest::qWaitForWindowActive(dialog) && QTest::qWaitFor([&] { return dialog->sizeEdit().hasFocus(); });
            if (focused) {
                // The field opens showing the stored 5; with all of it selected, the typed 888
                // replaces it instead of joining it.
                dialog->sizeEdit().selectAll();
                // Keys go to whichever widget has the focus, not to a fixed one, so that each Tab
                // moves the target of the next key.
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("888"));
                for (int i = 0; i < tabs; ++i)
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            }
            closed = !dialog->isVisible();
            if (!closed)
                dialog->reject(); // a failing check must not leave the test hanging
        });
        program.frame()->executeCommand(ID_FILE_USERSIZE);
        QVERIFY(focused); // the dialog opens with the focus in its field
        QVERIFY(closed);
        QCOMPARE(test::StoredSetting(settings::kUserSize).toString(), stored);
        // Index 3 is the user's size. If the list were shorter, value() would return an empty
        // string and the comparison would fail without a crash.
        QCOMPARE(Items(Control<QComboBox>(program.bun(), IDC_SIZE)).value(3), stored);
    }

    void okReplacesTheFourthItem_data()
    {
        QTest::addColumn<bool>("combining");
        QTest::addColumn<int>("storedSize");
        QTest::addColumn<int>("selected");
        QTest::newRow("user's item selected") << false << 3 << 3;
        QTest::newRow("first item selected") << false << 0 << 0;
        // Index 7 lies outside the four items, 0 to 3, so nothing is selected, yet the stored 7
        // must still be there after the command.
        QTest::newRow("no selection") << false << 7 << -1;
        QTest::newRow("in combining mode") << true << 3 << 3;
    }

    void okReplacesTheFourthItem()
    {
        QFETCH(bool, combining);
        QFETCH(int, storedSize);
        QFETCH(int, selected);
        test::WriteSetting(settings::kSize, storedSize);
        Program program;
        if (combining)
            QVERIFY(program.frame()->executeCommand(ID_VIEW_KETSU));
        // The list belongs to the division form even in combining mode, so the command has to
        // update it while the other form is showing.
        auto* list = Control<QComboBox>(program.bun(), IDC_SIZE);
        QCOMPARE(list->currentIndex(), selected);
        // Attached after the window is built, so that it counts only what the command causes.
        QSignalSpy chosen(list, &QComboBox::activated);

        // The spaces around the number must not reach the store or the item's text.
        RunSizeCommand(program, QStringLiteral(" 2000000 "));
        QCOMPARE(test::StoredSetting(settings::kUserSize).toUInt(), 2000000u);
        QCOMPARE(Items(list), QStringList({QStringLiteral("1.44M(1440000)"), QStringLiteral("1.25M(1250000)"),
                                           QStringLiteral("720K(720000)"), QStringLiteral("2000000")}));
        QCOMPARE(list->currentIndex(), selected);
        QCOMPARE(chosen.count(), 0);
        QCOMPARE(test::StoredSetting(settings::kSize).toInt(), storedSize);
        QCOMPARE(program.ketsu()->isVisible(), combining); // the command does not change the mode
    }

    void cancelOrARefusalChangesNothing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::newRow("Cancel after typing") << "5000" << false;
        QTest::newRow("OK with 0") << "0" << true;
        QTest::newRow("OK with letters") << "abc" << true;
    }

    void cancelOrARefusalChangesNothing()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        test::WriteSetting(settings::kUserSize, 640);
        Program program;
        MessageBox::setRecording(true);
        // With a refused text the dialog stays open after OK; the helper then rejects it, so this
        // call returns for all three rows.
        RunSizeCommand(program, text, ok);
        MessageBox::setRecording(false);
        QCOMPARE(test::StoredSetting(settings::kUserSize).toInt(), 640);
        QCOMPARE(Control<QComboBox>(program.bun(), IDC_SIZE)->itemText(3), QStringLiteral("640"));
    }

    void theNextDivisionUsesTheNewSize()
    {
        test::WorkingDirectory dir;
        const QString source = dir.createFile(QStringLiteral("movie.avi"), 2500000);
        // Index 3 selects the user's item, so the division takes its piece size from there.
        test::WriteSetting(settings::kSize, 3);
        Program program;
        // The size changes after the window is built, so the division must pick up the new value
        // without a restart.
        RunSizeCommand(program, QStringLiteral("2000000"));
        program.bun()->fileEdit().SetPath(QFile::encodeName(source));
        Control<QPushButton>(program.bun(), IDC_EXECUTE)->click();
        // 2500000 bytes in pieces of 2000000 give one full piece and a remainder of 500000, hence
        // no third file.
        QCOMPARE(QFileInfo(dir.filePath(QStringLiteral("movie.001"))).size(), 2000000);
        QCOMPARE(QFileInfo(dir.filePath(QStringLiteral("movie.002"))).size(), 500000);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("movie.003"))));
    }
};

PELK_GUI_TEST_MAIN(TestSizeCommand)
#include "test_size_command.moc"
