#pragma once

// A started program for the tests of the whole window: both deferred start-up steps done, the window shown
// and active, with helpers to reach the two forms, the menu items and the mode commands.

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "forms/bun_view.h"
#include "forms/ketsu_view.h"
#include "gui_test_support.h"
#include "res/resource_ids.h"
#include "shell/main_frame.h"
#include "shell/pelk_app.h"
#include "ui/file_dialog.h"

namespace pelk::test {

// Before each test of the whole window: no stored settings, the English resources, no file-dialog answer
// left over.
inline void FreshStart()
{
    ClearSettings();
    qputenv("LC_ALL", "C");
    FileDialog::clearNextFileName();
}

struct Program {
    CPELKApp app;
    explicit Program(QByteArray commandLine = {}) : app(std::move(commandLine))
    {
        app.InitInstance();
        frame()->activateWindow();
        // The deferred start-up steps, then the mode command that the hand-off posts.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    CMainFrame* frame() const { return app.mainFrame(); }
    CBUNView* bun() const { return frame()->bunView(); }
    CKETSUView* ketsu() const { return frame()->ketsuView(); }
    CDropEdit* bunFile() const { return Control<CDropEdit>(bun(), res::IDC_BUN_FILE); }
    bool waitActive() const { return QTest::qWaitForWindowActive(frame()); }

    QAction* action(int id) const
    {
        const auto menus = frame()->menuBar()->actions();
        for (const QAction* menuAction : menus) {
            const auto items = menuAction->menu()->actions();
            for (QAction* item : items) {
                if (!item->isSeparator() && item->data().toInt() == id)
                    return item;
            }
        }
        return nullptr;
    }
    QMenu* menuOf(int id) const
    {
        QAction* item = action(id);
        return item != nullptr ? qobject_cast<QMenu*>(item->parent()) : nullptr;
    }
    // Opens the menu that holds `id`, so its items take their states as the user would see them.
    QAction* shownAction(int id) const
    {
        QAction* item = action(id);
        auto* menu = qobject_cast<QMenu*>(item->parent());
        menu->popup(frame()->mapToGlobal(QPoint(0, 0)));
        menu->hide();
        return item;
    }
};

} // namespace pelk::test
