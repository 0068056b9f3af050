// Keys in the main window as the user presses them: Enter on a focused push button, the keypad's digits
// beside the mode accelerators, and the file fields' own menu beside the accelerator table.

#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include "program_fixture.h"
#include "ui/file_dialog.h"

using namespace pelk;
using namespace pelk::res;
using pelk::test::Program;

class TestKeys : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { test::FreshStart(); }

    void enterClicksTheFocusedButtonOfAForm_data()
    {
        QTest::addColumn<bool>("combining");
        QTest::addColumn<int>("buttonId");
        QTest::addColumn<QString>("status"); // after the click; empty: the browse dialog was asked instead
        QTest::newRow("divide") << false << int(IDC_EXECUTE) << "file not specified";
        QTest::newRow("ref, dividing") << false << int(IDC_REF) << "";
        QTest::newRow("recombine") << true << int(IDC_EXECUTE) << "file not specified";
        QTest::newRow("ref, combining") << true << int(IDC_REF) << "";
    }

    void enterClicksTheFocusedButtonOfAForm()
    {
        QFETCH(bool, combining);
        QFETCH(int, buttonId);
        QFETCH(QString, status);
        Program program;
        QVERIFY(program.waitActive());
        if (combining)
            QVERIFY(program.frame()->executeCommand(ID_VIEW_KETSU));
        CRunFormView* form = combining ? static_cast<CRunFormView*>(program.ketsu()) : program.bun();
        FileDialog::setNextFileName(QString()); // the browse dialog answers Cancel
        auto* button = Control<QPushButton>(form, buttonId);
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Return);
        QCOMPARE(form->statusText(), status);
        QCOMPARE(FileDialog::hasNextFileName(), buttonId != IDC_REF);
    }

    // F10 opens the menu bar from any control of either form; the arrow keys then walk it, Esc closes it.
    void f10OpensTheMenuBar_data()
    {
        QTest::addColumn<bool>("combining");
        QTest::newRow("dividing, in the file field") << false;
        QTest::newRow("combining") << true;
    }
    void f10OpensTheMenuBar()
    {
        QFETCH(bool, combining);
        Program program;
        QVERIFY(program.waitActive());
        if (combining)
            QVERIFY(program.frame()->executeCommand(ID_VIEW_KETSU));
        else
            program.bunFile()->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
        QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
        QCOMPARE(QApplication::activePopupWidget(), program.menuOf(ID_FILE_OPEN));
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Right);
        QTRY_COMPARE(QApplication::activePopupWidget(), program.menuOf(ID_VIEW_BUN));
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        QTRY_VERIFY(program.menuOf(ID_VIEW_BUN)->isHidden());
        QVERIFY(program.bunFile()->text().isEmpty()); // the key went to no field
    }

    void keypadDigitsAreNoModeKeys()
    {
        Program program;
        QVERIFY(program.waitActive());
        QWidget* field = program.bunFile();
        field->setFocus();
        QTest::keyClick(field, Qt::Key_2, Qt::AltModifier | Qt::KeypadModifier);
        QVERIFY(program.ketsu()->isHidden());
        QTest::keyClick(field, Qt::Key_2, Qt::AltModifier); // the main keyboard's 2
        QVERIFY(program.ketsu()->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_1, Qt::AltModifier | Qt::KeypadModifier);
        QVERIFY(program.ketsu()->isVisible());
    }

    // The accelerator table takes Ctrl+Z, X, C and V from the fields, so their menus do not name them; the
    // menus' other keys still work and stay named.
    void fieldMenusNameNoKeyTheAcceleratorsTake()
    {
        Program program;
        QVERIFY(program.waitActive());
        CDropEdit* field = program.bunFile();
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), field->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(field, &event);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu != nullptr);
        QStringList named;
        QStringList entries;
        const auto actions = menu->actions();
        for (const QAction* action : actions) {
            if (action->isSeparator())
                continue;
            entries << action->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
            named << action->text().section(QLatin1Char('\t'), 1);
        }
        menu->close();
        QVERIFY2(entries.contains(QStringLiteral("Paste")), qPrintable(entries.join(u',')));
        for (const char* taken : {"Ctrl+Z", "Ctrl+X", "Ctrl+C", "Ctrl+V"})
            QVERIFY2(!named.contains(QLatin1String(taken)), taken);
        QVERIFY2(named.contains(QStringLiteral("Ctrl+A")), qPrintable(named.join(u',')));
    }
};

PELK_GUI_TEST_MAIN(TestKeys)
#include "test_keys.moc"
