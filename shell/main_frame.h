#pragma once

// The main window: menu, accelerators, status bar and the form of the current mode. It cannot be resized
// (the form decides its size), remembers its position between runs, and routes every command to the
// visible form, the document, itself and the application, in that order.

#include <optional>
#include <vector>

#include <QMainWindow>
#include <QPoint>
#include <QPointer>

#include "shell/command_target.h"

class QMenu;

namespace pelk {

class CBUNView;
class CFormView;
class CKETSUView;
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

    // The first deferred start-up step: creates the recombination form, hidden. A second request is ignored.
    void OnCreateKetsuView();
    // The second: hands the command line to the form that takes it; an info file switches to combining mode.
    void OnTakeCommandLine();

    // Shows the hidden form in place of the visible one; the division form's visibility alone decides.
    void SwitchView();
    void OnViewBun();
    void OnViewKetsu();
    // The piece-size dialog; on OK the size is stored and shown as the division form's fourth list item.
    void OnFileUserSize();

    CFormView* GetActiveView() const { return m_pActiveView; }
    CBUNView* bunView() const { return m_pBunView; }
    CKETSUView* ketsuView() const { return m_pKetsuView; }
    // The pane id a form bears: the visible one AFX_IDW_PANE_FIRST, the hidden one the next.
    static int PaneId(const CFormView* form);
    CStatusBar* statusBarWidget() const { return m_wndStatusBar; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::vector<CommandTarget*> CommandRoute() const;
    void CreateMenu();
    void UpdateMenuStates(QMenu* menu);
    void OnViewStatusBar();
    void StorePosition();
    // Makes `view` the one that commands reach first and gives it the keyboard focus.
    void SetActiveView(CFormView* view);

    CStatusBar* m_wndStatusBar;
    CBUNView* m_pBunView;
    CKETSUView* m_pKetsuView = nullptr; // owned by its window, a child of the frame
    CFormView* m_pActiveView = nullptr;
    // The control that had the focus in each form when it was last hidden; it gets the focus back.
    QPointer<QWidget> m_bunFocus;
    QPointer<QWidget> m_ketsuFocus;
    CPELKApp& m_app;
    CPELKDoc& m_document;
    QPoint m_storedPosition;
    std::optional<QPoint> m_reachablePosition; // where the window went because its stored place is on no screen
};

} // namespace pelk
