#include "main_frame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include "engine/set/split_path.h"
#include "forms/background_run.h"
#include "forms/bun_view.h"
#include "forms/ketsu_view.h"
#include "forms/size_dlg.h"
#include "res/icons.h"
#include "res/menus.h"
#include "res/resource_ids.h"
#include "res/strings.h"
#include "shell/command_line.h"
#include "shell/pelk_doc.h"
#include "shell/status_bar.h"
#include "ui/key_filter.h"
#include "ui/settings_store.h"

namespace pelk {
namespace {

constexpr int kUserSizeItem = 3;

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
    : m_wndStatusBar(new CStatusBar(this))
    , m_pBunView(nullptr)
    , m_document(document)
{
    // Caption, system menu and minimise box: the user can move and minimise the window, not resize it.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowIcon(res::ApplicationIcon());
    setObjectName(QStringLiteral("CMainFrame"));

    m_storedPosition = QPoint(settings::ReadInt(settings::kX, settings::kDefaultX),
                              settings::ReadInt(settings::kY, settings::kDefaultY));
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
    m_pBunView = new CBUNView(m_client);
    connect(m_pBunView, &CRunFormView::runEnded, this, &CMainFrame::OnRunEnded);
    layout->addWidget(m_pBunView);
    scroller->setWidget(m_client);
    setCentralWidget(scroller);
    m_pActiveView = m_pBunView;

    setStatusBar(m_wndStatusBar);

    new KeyFilter(
        this, [this](int id) { executeCommand(id); }, [this]() -> QWidget* { return GetActiveView(); });
    connect(&m_document, &CPELKDoc::titleChanged, this, &CMainFrame::OnUpdateFrameTitle);
}

void CMainFrame::mapCommands()
{
    // The current mode's item is checked and disabled, so its command (Alt+1, Alt+2) is dropped; neither
    // runs before the recombination form exists.
    const auto modeState = [this](bool dividing) {
        return [this, dividing] {
            const QWidget* form = dividing ? static_cast<QWidget*>(m_pBunView) : m_pKetsuView;
            const bool shown = form != nullptr && !form->isHidden();
            return CommandUI{m_pKetsuView != nullptr && !shown, shown};
        };
    };
    m_commands = {
        {res::ID_FILE_NEW, {[this] { Q_EMIT fileNewRequested(); }, {}}},
        {res::ID_FILE_OPEN, {[this] { m_pActiveView->OnFileOpen(); }, {}}},
        {res::ID_FILE_SAVE, {[this] { m_document.OnFileSave(this); }, {}}},
        {res::ID_FILE_USERSIZE, {[this] { OnFileUserSize(); }, {}}},
        {res::ID_APP_EXIT, {[this] { Q_EMIT exitRequested(); }, {}}},
        {res::ID_APP_ABOUT, {[this] { Q_EMIT aboutRequested(); }, {}}},
        {res::ID_VIEW_BUN, {[this] { SwitchView(); }, modeState(true)}},
        {res::ID_VIEW_KETSU, {[this] { SwitchView(); }, modeState(false)}},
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
        QMenu* menu = menuBar()->addMenu(popup.text);
        for (const res::MenuItem& item : popup.items) {
            if (item.commandId == 0) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(item.text);
            const int id = item.commandId;
            action->setData(id);
            connect(action, &QAction::triggered, this, [this, id] { executeCommand(id); });
        }
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { updateMenuStates(menu); });
        m_wndStatusBar->showPromptsOf(menu);
    }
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
    setWindowTitle(m_document.GetTitle() + QStringLiteral(" - ") + res::DocumentStrings().value(0));
}

void CMainFrame::OnCreateKetsuView()
{
    if (m_pKetsuView != nullptr)
        return;
    m_pKetsuView = new CKETSUView(m_client);
    connect(m_pKetsuView, &CRunFormView::runEnded, this, &CMainFrame::OnRunEnded);
    m_pKetsuView->hide();
    m_client->layout()->addWidget(m_pKetsuView);
    m_pKetsuView->OnInitialUpdate();
}

void CMainFrame::OnTakeCommandLine(const QByteArray& commandLineTail)
{
    const QByteArray path = CommandLinePath(commandLineTail);
    if (m_pKetsuView != nullptr &&
        HasInfoFileExtension(std::string_view(path.constData(), static_cast<std::size_t>(path.size())))) {
        // The mode command runs from the event loop, after the hidden form has read the file.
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
    const bool dividing = !m_pBunView->isHidden();
    CRunFormView* toShow = dividing ? static_cast<CRunFormView*>(m_pKetsuView) : m_pBunView;
    CRunFormView* toHide = dividing ? static_cast<CRunFormView*>(m_pBunView) : m_pKetsuView;

    QWidget* focused = QApplication::focusWidget();
    if (toHide->isAncestorOf(focused))
        (dividing ? m_bunFocus : m_ketsuFocus) = focused;
    toShow->show();
    toHide->hide();
    SetActiveView(toShow);
    m_client->layout()->activate();
    setWindowTitle(res::DocumentStrings().value(0)); // "PELK" after every switch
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
    CSizeDlg dialog(settings::ReadUInt(settings::kUserSize, settings::kDefaultUserSize), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    settings::WriteUInt(settings::kUserSize, dialog.m_nUserSize);

    // Replacing the item and selecting the noted index again sends no selection notification, so SIZE
    // stays as stored and a selected user item stays selected, now with the new number.
    auto* list = Control<QComboBox>(m_pBunView, res::IDC_SIZE);
    const int selected = list->currentIndex();
    list->removeItem(kUserSizeItem);
    list->addItem(QString::number(dialog.m_nUserSize));
    list->setCurrentIndex(selected);
}

void CMainFrame::OnViewStatusBar()
{
    // The window keeps its size; the form takes the freed space, or gives it back.
    m_wndStatusBar->setVisible(m_wndStatusBar->isHidden());
}

void CMainFrame::storePosition()
{
    if (isMinimized())
        return;
    QPoint position = frameGeometry().topLeft();
    if (m_reachablePosition && position == *m_reachablePosition)
        position = m_storedPosition; // not moved since it was brought on screen
    settings::WriteInt(settings::kX, position.x());
    settings::WriteInt(settings::kY, position.y());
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
