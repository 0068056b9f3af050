#include "main_frame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include "forms/background_run.h"
#include "forms/bun_view.h"
#include "forms/ketsu_view.h"
#include "forms/recovery_dlg.h"
#include "forms/size_dlg.h"
#include "res/menus.h"
#include "res/resource_ids.h"
#include "res/strings.h"
#include "ui/resource_text.h"
#include "shell/command_line.h"
#include "shell/pelk_doc.h"
#include "shell/status_bar.h"
#include "ui/icons.h"
#include "ui/key_filter.h"
#include "ui/settings_store.h"

namespace pelk {
namespace {

// The first control of `form` in tab order that takes the focus.
QWidget* FirstTabStop(QWidget* form)
{
    for (QWidget* widget = form->nextInFocusChain(); widget != nullptr && widget != form;
         widget = widget->nextInFocusChain()) {
        if (form->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() &&
            widget->isVisibleTo(form))
            return widget;
        if (!form->isAncestorOf(widget) && widget->window() != form->window())
            break;
    }
    return nullptr;
}

// A window is reachable when enough of its top edge, where its title bar is, lies on some screen.
bool IsReachable(const QPoint& topLeft, const QSize& size)
{
    const QRect titleStrip(topLeft, QSize(size.width(), 24));
    const auto screens = QGuiApplication::screens();
    for (const QScreen* screen : screens) {
        const QRect visible = screen->availableGeometry().intersected(titleStrip);
        if (visible.width() >= 40 && visible.height() >= 8)
            return true;
    }
    return false;
}

} // namespace

CMainFrame::CMainFrame(CPELKDoc& document)
    : m_model(settings::QtStore())
    , m_wndStatusBar(new CStatusBar(this))
    , m_pBunView(nullptr)
    , m_document(document)
{
    // Caption, system menu and minimise box: the user can move and minimise the window, not resize it.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowIcon(ApplicationIcon());
    setObjectName(QStringLiteral("CMainFrame"));

    const model::Position stored = m_model.storedPosition();
    m_storedPosition = QPoint(stored.x, stored.y);
    move(m_storedPosition);

    mapCommands();
    createMenu();

    // The client area scrolls the form where the window is smaller than the form (the window never grows
    // to fit it again, see CFormView::ResizeParentToFit); a hidden form takes no room in it.
    auto* scroller = new QScrollArea(this);
    scroller->setObjectName(QStringLiteral("AFX_IDW_PANE_FIRST"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setFocusPolicy(Qt::NoFocus);
    scroller->setWidgetResizable(true);
    m_client = new QWidget;
    auto* layout = new QVBoxLayout(m_client);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pBunView = new CBUNView(m_model.division(), m_client);
    connect(m_pBunView, &CRunFormView::runEnded, this, &CMainFrame::OnRunEnded);
    layout->addWidget(m_pBunView);
    scroller->setWidget(m_client);
    setCentralWidget(scroller);
    m_pActiveView = m_pBunView;

    setStatusBar(m_wndStatusBar);

    new KeyFilter(
        this, [this](int id) { executeCommand(id); }, [this]() -> QWidget* { return GetActiveView(); },
        [this] { OpenMenuBar(); });
    connect(&m_document, &CPELKDoc::titleChanged, this, &CMainFrame::OnUpdateFrameTitle);
}

void CMainFrame::mapCommands()
{
    // The current mode's item is checked and disabled, so its command (Alt+1, Alt+2) is dropped; neither
    // runs before the recombination form exists.
    const auto modeState = [this](model::Mode mode) {
        return [this, mode] {
            CommandUI state = m_model.modeCommandState(mode);
            state.enabled = state.enabled && m_pKetsuView != nullptr;
            return state;
        };
    };
    const auto setState = [this] {
        CommandUI state = m_model.setCommandState();
        state.enabled = state.enabled && m_pKetsuView != nullptr;
        return state;
    };
    m_commands = {
        {res::ID_FILE_NEW, {[this] { Q_EMIT fileNewRequested(); }, {}}},
        {res::ID_FILE_OPEN, {[this] { m_pActiveView->OnFileOpen(); }, {}}},
        {res::ID_FILE_SAVE, {[this] { m_document.OnFileSave(this); }, {}}},
        {res::ID_FILE_USERSIZE, {[this] { OnFileUserSize(); }, {}}},
        {res::ID_FILE_CHECKSUM,
         {[this] { m_model.division().setChecksum(!m_model.division().checksum()); },
          [this] {
              return CommandUI{true, m_model.division().checksum()};
          }}},
        {res::ID_FILE_RECOVERY, {[this] { CRecoveryDlg(m_model.division(), this).exec(); }, {}}},
        {res::ID_FILE_VERIFY, {[this] { m_pKetsuView->OnVerify(); }, setState}},
        {res::ID_FILE_REPAIR, {[this] { m_pKetsuView->OnRepair(); }, setState}},
        {res::ID_APP_EXIT, {[this] { Q_EMIT exitRequested(); }, {}}},
        {res::ID_APP_ABOUT, {[this] { Q_EMIT aboutRequested(); }, {}}},
        {res::ID_VIEW_BUN, {[this] { SwitchView(); }, modeState(model::Mode::Dividing)}},
        {res::ID_VIEW_KETSU, {[this] { SwitchView(); }, modeState(model::Mode::Joining)}},
        {res::ID_VIEW_STATUS_BAR,
         {[this] { OnViewStatusBar(); },
          [this] {
              return CommandUI{true, !m_wndStatusBar->isHidden()};
          }}},
    };
}

CommandUI CMainFrame::commandState(int id) const
{
    const auto it = m_commands.find(id);
    if (it == m_commands.end())
        return {false, false}; // nobody handles it: disabled, and it does nothing
    return it->second.state ? it->second.state() : CommandUI{};
}

bool CMainFrame::executeCommand(int id)
{
    if (!commandState(id).enabled)
        return false;
    // The handler may replace the window's state; run a copy.
    const auto run = m_commands.at(id).run;
    run();
    return true;
}

void CMainFrame::createMenu()
{
    menuBar()->setNativeMenuBar(false); // the window's size includes its menu bar
    for (const res::PopupMenu& popup : res::LoadMainMenu(CurrentLanguage())) {
        QMenu* menu = menuBar()->addMenu(QtText(popup.text));
        for (const res::MenuItem& item : popup.items) {
            if (item.commandId == 0) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(QtText(item.text));
            const int id = item.commandId;
            action->setData(id);
            connect(action, &QAction::triggered, this, [this, id] { executeCommand(id); });
        }
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { updateMenuStates(menu); });
        m_wndStatusBar->showPromptsOf(menu);
    }
}

void CMainFrame::OpenMenuBar()
{
    const auto menus = menuBar()->actions();
    if (!menus.isEmpty() && menuBar()->isVisible())
        menuBar()->setActiveAction(menus.front());
}

void CMainFrame::updateMenuStates(QMenu* menu)
{
    const auto actions = menu->actions();
    for (QAction* action : actions) {
        if (action->isSeparator())
            continue;
        const CommandUI ui = commandState(action->data().toInt());
        action->setEnabled(ui.enabled);
        action->setCheckable(ui.checked);
        action->setChecked(ui.checked);
    }
}

void CMainFrame::InitialUpdateFrame()
{
    const auto forms = findChildren<CFormView*>();
    for (CFormView* form : forms)
        form->OnInitialUpdate();
    OnUpdateFrameTitle();
}

void CMainFrame::showAtStoredPosition()
{
    if (!IsReachable(m_storedPosition, size())) {
        // Keep the stored position for when its screen comes back; show the window where it can be reached.
        const QScreen* primary = QGuiApplication::primaryScreen();
        m_reachablePosition = primary != nullptr ? primary->availableGeometry().topLeft() : QPoint(0, 0);
        move(*m_reachablePosition);
    }
    show();
}

void CMainFrame::OnUpdateFrameTitle()
{
    setWindowTitle(m_document.GetTitle() + QStringLiteral(" - ") + DocumentString(0));
}

void CMainFrame::OnCreateKetsuView()
{
    if (m_pKetsuView != nullptr)
        return;
    m_pKetsuView = new CKETSUView(m_model.join(), m_client);
    connect(m_pKetsuView, &CRunFormView::runEnded, this, &CMainFrame::OnRunEnded);
    m_pKetsuView->hide();
    m_client->layout()->addWidget(m_pKetsuView);
    m_pKetsuView->OnInitialUpdate();
}

void CMainFrame::OnTakeCommandLine(const QByteArray& commandLineTail)
{
    const model::HandOff handOff = model::Window::TakeCommandLine(commandLineTail.toStdString());
    const QByteArray path = QByteArray::fromStdString(handOff.path);
    if (m_pKetsuView != nullptr && handOff.form == model::Mode::Joining) {
        // The mode command runs from the event loop, after the hidden form has read the file.
        if (handOff.switchToJoining)
            QMetaObject::invokeMethod(
                this, [this] { executeCommand(res::ID_VIEW_KETSU); }, Qt::QueuedConnection);
        m_pKetsuView->fileEdit().SetPath(path);
        return;
    }
    m_pBunView->fileEdit().SetPath(path);
}

void CMainFrame::SwitchView()
{
    if (m_pKetsuView == nullptr)
        return;
    const bool dividing = m_model.mode() == model::Mode::Dividing;
    m_model.switchMode();
    CRunFormView* toShow = dividing ? static_cast<CRunFormView*>(m_pKetsuView) : m_pBunView;
    CRunFormView* toHide = dividing ? static_cast<CRunFormView*>(m_pBunView) : m_pKetsuView;

    QWidget* focused = QApplication::focusWidget();
    if (toHide->isAncestorOf(focused))
        (dividing ? m_bunFocus : m_ketsuFocus) = focused;
    toShow->show();
    toHide->hide();
    SetActiveView(toShow);
    m_client->layout()->activate();
    setWindowTitle(DocumentString(0)); // "PELK" after every switch
}

void CMainFrame::SetActiveView(CRunFormView* view)
{
    m_pActiveView = view;
    QWidget* focus = view == m_pBunView ? m_bunFocus.data() : m_ketsuFocus.data();
    if (focus == nullptr || !view->isAncestorOf(focus))
        focus = FirstTabStop(view);
    if (focus != nullptr)
        focus->setFocus(Qt::OtherFocusReason);
}

void CMainFrame::OnFileUserSize()
{
    CSizeDlg dialog(m_model.division().storedUserSize(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_pBunView->OnUserSize(dialog.m_nUserSize);
}

void CMainFrame::OnViewStatusBar()
{
    // The window keeps its size; the form takes the freed space, or gives it back.
    m_wndStatusBar->setVisible(m_wndStatusBar->isHidden());
}

void CMainFrame::storePosition()
{
    QPoint position = frameGeometry().topLeft();
    if (m_reachablePosition && position == *m_reachablePosition)
        position = m_storedPosition; // not moved since it was brought on screen
    m_model.storePosition({position.x(), position.y()}, isMinimized());
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (IsRunInProgress()) {
        // The run stops as on SIGTERM, removing what it wrote; the window closes once it has ended.
        m_closeAfterRun = true;
        StopRun();
        event->ignore();
        return;
    }
    // The document is never modified, so closing never asks to save.
    storePosition();
    event->accept();
}

void CMainFrame::OnRunEnded()
{
    // Closed from the event loop, once the form's run has returned.
    if (m_closeAfterRun)
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

} // namespace pelk
