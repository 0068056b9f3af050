#pragma once

// The main window: menu, accelerators, status bar and the form of the current mode. It cannot be resized
// (the form decides its size), remembers its position between runs, and routes every command to the
// visible form, the document, itself and the application, in that order.

#include <optional>
#include <vector>

#include <QMainWindow>
#include <QPoint>

#include "shell/command_target.h"

class QMenu;

namespace pelk {

class CBUNView;
class CFormView;
class CPELKApp;
class CPELKDoc;
class CStatusBar;

class CMainFrame : public QMainWindow, public CommandTarget {
    Q_OBJECT
public:
    CMainFrame(CPELKApp& app, CPELKDoc& document);

    // Gives every form its initial update (start-up, New) and re-titles the window.
    void InitialUpdateFrame();
    // Shows the window at its stored position, or on a screen when that position is on none.
    void ShowAtStoredPosition();
    // The caption: the active form's document title and " - PELK", or "PELK" when it has no document.
    void OnUpdateFrameTitle();

    // The state of command `id` as its targets answer it; a command nobody handles is disabled.
    CommandUI QueryCommand(int id) const;
    // Runs command `id` unless its state query disables it; false when dropped or unhandled.
    bool ExecuteCommand(int id);

    // Hands the command line to the form that takes it.
    void OnTakeCommandLine();

    CFormView* GetActiveView() const;
    CBUNView* bunView() const { return m_pBunView; }
    CStatusBar* statusBarWidget() const { return m_wndStatusBar; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::vector<CommandTarget*> CommandRoute() const;
    void CreateMenu();
    void UpdateMenuStates(QMenu* menu);
    void OnViewStatusBar();
    void StorePosition();

    CStatusBar* m_wndStatusBar;
    CBUNView* m_pBunView;
    CPELKApp& m_app;
    CPELKDoc& m_document;
    QPoint m_storedPosition;
    std::optional<QPoint> m_reachablePosition; // where the window went because its stored place is on no screen
};

} // namespace pelk
