#include "main_frame.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QVBoxLayout>

#include "forms/bun_view.h"
#include "res/icons.h"
#include "res/menus.h"
#include "res/resource_ids.h"
#include "res/strings.h"
#include "shell/accelerator_translator.h"
#include "shell/pelk_app.h"
#include "shell/pelk_doc.h"
#include "shell/settings_store.h"
#include "shell/status_bar.h"

namespace pelk {
namespace {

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
    : m_wndStatusBar(new CStatusBar(this)), m_pBunView(nullptr), m_app(app), m_document(document)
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
    layout->addWidget(m_pBunView);
    setCentralWidget(client);
    m_document.AddView(m_pBunView);

    setStatusBar(m_wndStatusBar);

    new AcceleratorTranslator(this, [this](int id) { ExecuteCommand(id); });
    connect(&m_document, &CPELKDoc::titleChanged, this, &CMainFrame::OnUpdateFrameTitle);

    MapCommand(res::ID_VIEW_STATUS_BAR, [this] { OnViewStatusBar(); });
    MapUpdate(res::ID_VIEW_STATUS_BAR, [this](CommandUI& ui) { ui.checked = !m_wndStatusBar->isHidden(); });
}

CFormView* CMainFrame::GetActiveView() const
{
    return m_pBunView;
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
            connect(action, &QAction::hovered, this, [this, id] { m_wndStatusBar->SetMessageText(res::MenuPrompt(id)); });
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

void CMainFrame::OnTakeCommandLine()
{
    m_pBunView->fileEdit().SetPath(m_app.commandLineTail());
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
