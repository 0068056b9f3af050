#pragma once

// The main window: menu, accelerators, status bar and the form of the current mode. It cannot be resized
// (the form decides its size) and remembers its position between runs. Every command the window knows is
// one row of its command table: what it does, and whether it may run (and is checked) now. New, About and
// Exit belong to whoever owns the window: the frame announces them.

#include <functional>
#include <map>
#include <optional>

#include <QByteArray>
#include <QMainWindow>
#include <QPoint>
#include <QPointer>

#include "model/window.h"

class QMenu;

namespace pelk {

class CBUNView;
class CKETSUView;
class CPELKDoc;
class CRunFormView;
class CStatusBar;

using CommandUI = model::CommandState;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(CPELKDoc& document);

    // Gives every form its initial update (start-up, New) and re-titles the window.
    void InitialUpdateFrame();
    // Shows the window at its stored position, or on a screen when that position is on none.
    void showAtStoredPosition();
    // The caption: the document's title and " - PELK".
    void OnUpdateFrameTitle();

    // The state of command `id`; a command that the table does not hold is disabled.
    CommandUI commandState(int id) const;
    // Runs command `id` unless its state query disables it; false when it was dropped.
    bool executeCommand(int id);

    // The first deferred start-up step: creates the recombination form, hidden. A second request is ignored.
    void OnCreateKetsuView();
    // The second: hands the command line to the form that takes it; an info file switches to combining mode.
    void OnTakeCommandLine(const QByteArray& commandLineTail);

    // Shows the hidden form in place of the visible one; the division form's visibility alone decides.
    // Ends with the caption "PELK".
    void SwitchView();
    // The piece-size dialog; on OK the size is stored and shown as the division form's fourth list item.
    void OnFileUserSize();

    // The visible form, which File > Open browses in.
    CRunFormView* GetActiveView() const { return m_pActiveView; }
    CBUNView* bunView() const { return m_pBunView; }
    CKETSUView* ketsuView() const { return m_pKetsuView; }
    CStatusBar* statusBarWidget() const { return m_wndStatusBar; }
    model::Window& model() { return m_model; }

Q_SIGNALS:
    void fileNewRequested();
    void aboutRequested();
    void exitRequested();

protected:
    // Closing stores the position. During a run it stops the run first and closes once the run has ended.
    void closeEvent(QCloseEvent* event) override;

private:
    struct Command {
        std::function<void()> run;
        std::function<CommandUI()> state; // empty: always enabled, never checked
    };

    void mapCommands();
    void createMenu();
    void updateMenuStates(QMenu* menu);
    // F10: the File menu opens, and the arrow keys go on to the other menus.
    void OpenMenuBar();
    void OnViewStatusBar();
    void storePosition();
    void OnRunEnded();
    // Makes `view` the one that File > Open reaches and gives it the keyboard focus.
    void SetActiveView(CRunFormView* view);

    model::Window m_model;
    std::map<int, Command> m_commands;
    CStatusBar* m_wndStatusBar;
    CBUNView* m_pBunView;
    CKETSUView* m_pKetsuView = nullptr; // owned by its window, a child of the frame
    CRunFormView* m_pActiveView = nullptr;
    QWidget* m_client = nullptr; // holds both forms; the shown one fills it
    // The control that had the focus in each form when it was last hidden; it gets the focus back.
    QPointer<QWidget> m_bunFocus;
    QPointer<QWidget> m_ketsuFocus;
    CPELKDoc& m_document;
    QPoint m_storedPosition;
    std::optional<QPoint> m_reachablePosition; // where the window went because its stored place is on no screen
    bool m_closeAfterRun = false;              // a close request came during a run
};

} // namespace pelk
