#include "main_frame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QVBoxLayout>

#include "engine/split_path.h"
#include "forms/bun_view.h"
#include "forms/ketsu_view.h"
#include "forms/size_dlg.h"
#include "res/icons.h"
#include "res/menus.h"
#include "res/resource_ids.h"
#include "res/strings.h"
#include "shell/accelerator_translator.h"
#include "shell/command_line.h"
#include "shell/form_mnemonics.h"
#include "shell/pelk_app.h"
#include "shell/pelk_doc.h"
#include "shell/settings_store.h"
#include "shell/status_bar.h"

namespace pelk {
namespace {

constexpr const char* kPaneIdProperty = "pelkPaneId";
constexpr int kUserSizeItem = 3;

void SetPaneId(CFormView* form, int id)
{
    form->setProperty(kPaneIdProperty, id);
}

// The first control of `form` in tab order that takes the focus.
QWidget* FirstTabStop(CFormView* form)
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

CMainFrame::CMainFrame(CPELKApp& app, CPELKDoc& document)
    : m_wndStatusBar(new CStatusBar(this))
    , m_pBunView(nullptr)
    , m_app(app)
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

    CreateMenu();

    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pBunView = new CBUNView(client);
    SetPaneId(m_pBunView, res::AFX_IDW_PANE_FIRST);
    layout->addWidget(m_pBunView);
    setCentralWidget(client);
    m_document.AddView(m_pBunView);
    m_pActiveView = m_pBunView;

    setStatusBar(m_wndStatusBar);

    new AcceleratorTranslator(this, [this](int id) { ExecuteCommand(id); });
    new FormMnemonics(this, [this]() -> QWidget* { return GetActiveView(); });
    connect(&m_document, &CPELKDoc::titleChanged, this, &CMainFrame::OnUpdateFrameTitle);

    MapCommand(res::ID_VIEW_STATUS_BAR, [this] { OnViewStatusBar(); });
    MapUpdate(res::ID_VIEW_STATUS_BAR, [this](CommandUI& ui) { ui.checked = !m_wndStatusBar->isHidden(); });
    MapCommand(res::ID_VIEW_BUN, [this] { OnViewBun(); });
    MapCommand(res::ID_VIEW_KETSU, [this] { OnViewKetsu(); });
    // The current mode's item is checked and disabled, so its command (Alt+1, Alt+2) is dropped.
    MapUpdate(res::ID_VIEW_BUN, [this](CommandUI& ui) {
        const bool shown = !m_pBunView->isHidden();
        ui.checked = shown;
        ui.enabled = !shown && m_pKetsuView != nullptr;
    });
    MapUpdate(res::ID_VIEW_KETSU, [this](CommandUI& ui) {
        const bool shown = m_pKetsuView != nullptr && !m_pKetsuView->isHidden();
        ui.checked = shown;
        ui.enabled = !shown && m_pKetsuView != nullptr;
    });
    MapCommand(res::ID_FILE_USERSIZE, [this] { OnFileUserSize(); });
}

int CMainFrame::PaneId(const CFormView* form)
{
    return form->property(kPaneIdProperty).toInt();
}

std::vector<CommandTarget*> CMainFrame::CommandRoute() const
{
    std::vector<CommandTarget*> route;
    if (CFormView* view = GetActiveView()) {
        route.push_back(view);
        if (CPELKDoc* document = view->GetDocument())
            route.push_back(document);
    }
    route.push_back(const_cast<CMainFrame*>(this));
    route.push_back(&m_app);
    return route;
}

CommandUI CMainFrame::QueryCommand(int id) const
{
    CommandUI ui;
    const auto route = CommandRoute();
    for (const CommandTarget* target : route) {
        if (target->OnUpdateCmdUI(id, ui))
            return ui;
    }
    ui.enabled = false;
    for (const CommandTarget* target : route) {
        if (target->HandlesCommand(id)) {
            ui.enabled = true;
            break;
        }
    }
    return ui;
}

bool CMainFrame::ExecuteCommand(int id)
{
    if (!QueryCommand(id).enabled)
        return false;
    for (CommandTarget* target : CommandRoute()) {
        if (target->OnCmdMsg(id))
            return true;
    }
    return false;
}

void CMainFrame::CreateMenu()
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
            connect(action, &QAction::triggered, this, [this, id] { ExecuteCommand(id); });
            connect(action, &QAction::hovered, this,
                    [this, id] { m_wndStatusBar->SetMessageText(res::MenuPrompt(id)); });
        }
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateMenuStates(menu); });
        connect(menu, &QMenu::aboutToHide, m_wndStatusBar, &CStatusBar::ShowIdleMessage);
    }
}

void CMainFrame::UpdateMenuStates(QMenu* menu)
{
    const auto actions = menu->actions();
    for (QAction* action : actions) {
        if (action->isSeparator())
            continue;
        const CommandUI ui = QueryCommand(action->data().toInt());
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

void CMainFrame::ShowAtStoredPosition()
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
    const QString title = res::DocumentStrings().value(0);
    const CFormView* view = GetActiveView();
    const CPELKDoc* document = view != nullptr ? view->GetDocument() : nullptr;
    setWindowTitle(document != nullptr ? document->GetTitle() + QStringLiteral(" - ") + title : title);
}

void CMainFrame::OnCreateKetsuView()
{
    if (m_pKetsuView != nullptr)
        return;
    m_pKetsuView = new CKETSUView(centralWidget());
    m_pKetsuView->hide();
    SetPaneId(m_pKetsuView, res::AFX_IDW_PANE_FIRST + 1);
    // In the client's layout a hidden form takes no room, so the shown one always fills it.
    centralWidget()->layout()->addWidget(m_pKetsuView);
    m_pKetsuView->OnInitialUpdate(); // attached to no document
}

void CMainFrame::OnTakeCommandLine()
{
    const QByteArray path = CommandLinePath(m_app.commandLineTail());
    if (m_pKetsuView != nullptr &&
        HasInfoFileExtension(std::string_view(path.constData(), static_cast<std::size_t>(path.size())))) {
        // The mode command runs from the event loop, after the hidden form has read the file.
        QMetaObject::invokeMethod(
            this, [this] { ExecuteCommand(res::ID_VIEW_KETSU); }, Qt::QueuedConnection);
        m_pKetsuView->fileEdit().SetPath(path);
        return;
    }
    m_pBunView->fileEdit().SetPath(path);
}

void CMainFrame::OnViewBun()
{
    SwitchView();
}

void CMainFrame::OnViewKetsu()
{
    SwitchView();
}

void CMainFrame::SwitchView()
{
    if (m_pKetsuView == nullptr)
        return;
    const bool dividing = !m_pBunView->isHidden();
    CFormView* toShow = dividing ? static_cast<CFormView*>(m_pKetsuView) : m_pBunView;
    CFormView* toHide = dividing ? static_cast<CFormView*>(m_pBunView) : m_pKetsuView;

    QWidget* focused = QApplication::focusWidget();
    if (toHide->isAncestorOf(focused))
        (dividing ? m_bunFocus : m_ketsuFocus) = focused;

    const int shownId = PaneId(toShow);
    SetPaneId(toShow, res::AFX_IDW_PANE_FIRST);
    SetPaneId(toHide, shownId);
    toShow->show();
    toHide->hide();

    // Add before remove: the document is never left without a view. Each change of the view list re-titles
    // the window; after the remove the active form has no document, so the caption reads "PELK".
    if (CPELKDoc* document = m_pActiveView->GetDocument()) {
        document->AddView(toShow);
        OnUpdateFrameTitle();
        document->RemoveView(toHide);
        OnUpdateFrameTitle();
    }
    SetActiveView(toShow);
    if (QLayout* layout = centralWidget()->layout())
        layout->activate();
}

void CMainFrame::SetActiveView(CFormView* view)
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
    CSizeDlg dialog(this);
    dialog.m_nUserSize = settings::ReadUInt(settings::kUserSize, settings::kDefaultUserSize);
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
    // The window keeps its size; the form takes the freed space.
    m_wndStatusBar->setVisible(m_wndStatusBar->isHidden());
}

void CMainFrame::StorePosition()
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
    // The document is never modified, so closing never asks to save.
    StorePosition();
    event->accept();
}

} // namespace pelk
