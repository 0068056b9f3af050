// The status bar while menus are open: the message pane shows the prompt of the item under the pointer or
// the keyboard, grayed items included, nothing over a separator or outside the menu, the idle text once the
// menu closes; a long prompt is cut and never moves the indicator panes.

#include <QLabel>
#include <QMenu>
#include <QStatusBar>

#include "program_fixture.h"
#include "res/strings.h"
#include "shell/status_bar.h"
#include "ui/resource_text.h"

using namespace pelk;
using namespace pelk::res;
using pelk::test::Program;

namespace {

QLabel* Pane(const Program& program, const char* name)
{
    return program.frame()->statusBarWidget()->findChild<QLabel*>(QLatin1String(name));
}

QString Message(const Program& program)
{
    return program.frame()->statusBarWidget()->messageText();
}

// Opens the menu that holds `id` and moves the pointer onto that item (a null id: onto the separator, or
// outside the menu for -1).
QMenu* PointAt(const Program& program, int id, int separatorOf = 0)
{
    QMenu* menu = program.menuOf(id != 0 && id != -1 ? id : separatorOf);
    menu->popup(program.frame()->mapToGlobal(QPoint(20, 20)));
    if (!QTest::qWaitForWindowExposed(menu))
        return nullptr;
    QPoint at(-5, -5);
    const auto actions = menu->actions();
    for (QAction* action : actions) {
        if ((id == 0 && action->isSeparator()) || (id > 0 && action->data().toInt() == id))
            at = menu->actionGeometry(action).center();
    }
    if (id == -1) {
        QTest::mouseMove(menu, menu->actionGeometry(actions.front()).center());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(menu, &leave);
    } else {
        QTest::mouseMove(menu, at);
    }
    return menu;
}

} // namespace

class TestStatusBar : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { test::FreshStart(); }

    void promptsFollowThePointer_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("shown");
        QTest::newRow("an item") << int(ID_FILE_OPEN) << "Open an existing document";
        QTest::newRow("a grayed item") << int(ID_VIEW_BUN) << "dividing mode"; // dividing mode is shown
        QTest::newRow("a separator") << 0 << "";
        QTest::newRow("outside the menu") << -1 << "";
    }

    void promptsFollowThePointer()
    {
        QFETCH(int, id);
        QFETCH(QString, shown);
        Program program;
        QVERIFY(program.waitActive());
        QMenu* menu = PointAt(program, id, ID_APP_EXIT);
        QVERIFY(menu != nullptr);
        QTRY_COMPARE(Message(program), shown);
        menu->close();
        QCOMPARE(Message(program), QStringLiteral("Ready"));
    }

    void theKeyboardsHighlightShowsItsPrompt()
    {
        Program program;
        QVERIFY(program.waitActive());
        QMenu* menu = program.menuOf(ID_FILE_USERSIZE);
        menu->popup(program.frame()->mapToGlobal(QPoint(20, 20)));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Down);
        QCOMPARE(Message(program), QStringLiteral("Specify Voluntary size"));
        menu->close();
    }

    void aLongPromptIsCutAndTheIndicatorsStay_data()
    {
        QTest::addColumn<QByteArray>("locale");
        QTest::newRow("English") << QByteArray("C");
        QTest::newRow("Japanese") << QByteArray("ja_JP.UTF-8");
    }

    void aLongPromptIsCutAndTheIndicatorsStay()
    {
        QFETCH(QByteArray, locale);
        qputenv("LC_ALL", locale);
        Program program;
        QVERIFY(program.waitActive());
        const QStatusBar* bar = program.frame()->statusBarWidget();
        const char* indicators[] = {"ID_INDICATOR_59142", "ID_INDICATOR_59137", "ID_INDICATOR_59138",
                                    "ID_INDICATOR_59139"};
        // Where each pane stands in the window.
        const auto place = [&](const char* name) {
            const QLabel* pane = Pane(program, name);
            return QRect(pane->mapTo(program.frame(), QPoint(0, 0)), pane->size());
        };
        QList<QRect> before;
        for (const char* name : indicators)
            before << place(name);

        QMenu* menu = PointAt(program, ID_APP_EXIT);
        QVERIFY(menu != nullptr);
        QTRY_COMPARE(Message(program), ResourcePrompt(ID_APP_EXIT));
        QLabel* message = Pane(program, "ID_SEPARATOR");
        // The status bar lays itself out again once its layout request is handled: then the text is cut.
        QTRY_VERIFY(message->fontMetrics().horizontalAdvance(message->text()) > message->width());
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(place(indicators[i]), before.at(i));
            QVERIFY(program.frame()->rect().contains(place(indicators[i])));
            QVERIFY(message->geometry().right() < Pane(program, indicators[i])->geometry().left());
        }
        QCOMPARE(bar->width(), program.frame()->width());
        menu->close();
    }
};

PELK_GUI_TEST_MAIN(TestStatusBar)
#include "test_status_bar.moc"
