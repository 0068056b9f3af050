/*
 * Runs the main window, which holds the division form and the joining form in one client area and
 * shows one of them by the model's mode. Creating the window builds the first form; two posted
 * messages then build the second and hand over the command line. Run() drops user input during a
 * run, offers other messages to translate(), and dispatches what is left to handle(). Menu display
 * and command execution both ask commandState(), so they follow one rule. A close during a run is
 * put off until the run has ended.
 */
#include "main_frame.h"


#include <array>
#include <vector>

#include "engine/set/split_path.h"
#include "res/resource_ids.h"
#include "win32/about_dlg.h"
#include "win32/command_line.h"
#include "win32/file_dialog.h"
#include "win32/icons.h"
#include "win32/recovery_dlg.h"
#include "win32/resources.h"
#include "win32/size_dlg.h"
#include "win32/wide.h"

namespace pelk::win32 {
namespace {

constexpr const wchar_t* kFrameClass = L"PELK";
// Caption, system menu and minimise box: the user can move and minimise the window, not resize it.
constexpr DWORD kFrameStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD kFrameExStyle = WS_EX_CLIENTEDGE;
// The visible form bears the first pane's id, the hidden one the next.
constexpr int AFX_IDW_PANE_FIRST = 59648;
constexpr int AFX_IDW_STATUS_BAR = 59393;

// Pairs the text of a pane with the toggle key that makes it appear.
struct Indicator {
    int stringId;
    int virtualKey;
};
// The status bar's lock-key panes after the message pane, in order.
constexpr std::array kIndicators{
    Indicator{res::ID_INDICATOR_KANA, VK_KANA},
    Indicator{res::ID_INDICATOR_CAPS, VK_CAPITAL},
    Indicator{res::ID_INDICATOR_NUM, VK_NUMLOCK},
    Indicator{res::ID_INDICATOR_SCRL, VK_SCROLL},
};

// What a user does with keys, mouse and drops. During a run it is dropped, except what asks the window to
// move, minimise or close: those come from the caption, and Alt+F4.
bool IsUserInput(const MSG& message)
{
    switch (message.message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_DEADCHAR:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
    case WM_SYSDEADCHAR:
    case WM_UNICHAR:
    case WM_IME_CHAR:
    case WM_IME_KEYDOWN:
    case WM_IME_KEYUP:
    case WM_CONTEXTMENU:
    case WM_DROPFILES:
        return true;
    // Alt+F4 passes, so that default handling can turn it into a close request; other keys pressed
    // with Alt are dropped.
    case WM_SYSKEYDOWN:
        return message.wParam != VK_F4;
    default:
        break;
    }
    // Mouse messages outside the client area carry the hit-test code in wParam, so a press on the
    // menu bar is dropped while one on the caption passes.
    if (message.message >= WM_NCMOUSEMOVE && message.message <= WM_NCMBUTTONDBLCLK) {
        switch (message.wParam) {
        case HTCAPTION:
        case HTCLOSE:
        case HTMINBUTTON:
        case HTSYSMENU:
            return false;
        default:
            return true;
        }
    }
    return message.message >= WM_MOUSEFIRST && message.message <= WM_MOUSELAST;
}

bool IsKeyboardMessage(UINT message)
{
    return message >= WM_KEYFIRST && message <= WM_KEYLAST;
}

bool IsShown(HWND window)
{
    // Reads the window's own style bit. IsWindowVisible would also ask for visible parents, and
    // fitToForm() lays out the status bar during WM_CREATE, when the frame itself is not shown
    // yet.
    return window != nullptr && (GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) != 0;
}

// The string that names a system-menu command's prompt.
int SystemCommandPromptId(UINT command)
{
    // System commands lie 16 apart from SC_SIZE, so SC_SIZE (0xF000) gives 0xEF00, SC_MOVE
    // (0xF010) gives 0xEF01 and SC_CLOSE (0xF060) gives 0xEF06.
    return 0xEF00 + static_cast<int>((command - SC_SIZE) >> 4);
}

} // namespace

CMainFrame::CMainFrame(model::Window& window, HINSTANCE instance, std::string commandLineTail)
    : m_window(window)
    , m_instance(instance)
    , m_commandLineTail(std::move(commandLineTail))
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = ApplicationIcon(true);
    windowClass.hIconSm = ApplicationIcon(false);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = kFrameClass;
    RegisterClassExW(&windowClass);

    // The stored position is used as it is: a window stored on a screen that is gone opens off it.
    const model::Position position = m_window.storedPosition();
    // WM_NCCREATE and WM_CREATE are handled inside this call, so m_hwnd is set and the first form
    // is built by the time it returns.
    CreateWindowExW(kFrameExStyle, kFrameClass, FrameTitle().c_str(), kFrameStyle, position.x, position.y,
                    CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, this);
    // The deferred start-up steps run from the message loop, in this order and before any input.
    PostMessageW(m_hwnd, WM_CREATEKETSUVIEW, 0, 0);
    // Has to stay behind the message that creates the joining form, because OnTakeCommandLine()
    // may use that form and does not test for it.
    PostMessageW(m_hwnd, WM_TAKECOMMANDLINE, 0, 0);
}

LRESULT CALLBACK CMainFrame::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        // The object arrives as the last argument of CreateWindowExW. m_hwnd is set here because
        // OnCreate() needs it before CreateWindowExW has returned.
        auto* frame = static_cast<CMainFrame*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        frame->m_hwnd = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(frame));
    }
    auto* frame = reinterpret_cast<CMainFrame*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Messages that come ahead of WM_NCCREATE, such as WM_GETMINMAXINFO, find no object yet and
    // get the default handling.
    if (frame == nullptr)
        return DefWindowProcW(window, message, wParam, lParam);
    return frame->handle(message, wParam, lParam);
}

LRESULT CMainFrame::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        OnCreate();
        // Zero lets the creation go on; -1 would destroy the window.
        return 0;
    case WM_CREATEKETSUVIEW:
        OnCreateKetsuView();
        return 1;
    case WM_TAKECOMMANDLINE:
        OnTakeCommandLine();
        return 1;
    case WM_COMMAND:
        // Menu items and accelerators; the forms' controls notify the forms themselves.
        if (lParam == 0)
            executeCommand(LOWORD(wParam));
        return 0;
    case WM_INITMENUPOPUP:
        OnInitMenuPopup(reinterpret_cast<HMENU>(wParam));
        return 0;
    case WM_MENUSELECT:
        OnMenuSelect(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HMENU>(lParam));
        return 0;
    case WM_SIZE:
        recalcLayout();
        return 0;
    case WM_SETFOCUS:
        // The frame gets the focus itself when it is activated and passes it on to the control
        // that the active form remembers.
        if (CRunFormView* view = GetActiveView(); view != nullptr && view->focusControl() != nullptr)
            SetFocus(view->focusControl());
        return 0;
    case WM_ACTIVATE:
        // Noted as the window is deactivated, so that WM_SETFOCUS can put the focus back later.
        if (LOWORD(wParam) == WA_INACTIVE && GetActiveView() != nullptr)
            GetActiveView()->rememberFocus();
        // The lock keys may have changed while another window had the keyboard.
        updateIndicators();
        return DefWindowProcW(m_hwnd, message, wParam, lParam);
    case kFormRunEndedMessage:
        OnRunEnded();
        return 0;
    case WM_CLOSE:
        OnClose();
        return 0;
    case WM_ENDSESSION:
        // The system ends the program once this returns: a run stops first and removes what it wrote.
        if (wParam != 0) {
            for (CRunFormView* view : {static_cast<CRunFormView*>(m_pBunView.get()),
                                      static_cast<CRunFormView*>(m_pKetsuView.get())})
                if (view != nullptr)
                    view->finishRunNow();
            // Destroying the window here runs OnDestroy(), which stores the position while the
            // program can still do so.
            DestroyWindow(m_hwnd);
        }
        return 0;
    case WM_DESTROY:
        OnDestroy();
        return 0;
    }
    return DefWindowProcW(m_hwnd, message, wParam, lParam);
}

// The menu and the status bar come before fitToForm(), which measures both: the menu as part of
// the frame's height, the bar by its own rectangle. The form must exist by then too, since its
// size decides the window's.
void CMainFrame::OnCreate()
{
    createMenu();
    createStatusBar();
    m_pBunView = std::make_unique<CBUNView>(m_window.division(), m_hwnd);
    SetWindowLongPtrW(m_pBunView->hwnd(), GWLP_ID, AFX_IDW_PANE_FIRST);
    m_pBunView->OnInitialUpdate();
    ShowWindow(m_pBunView->hwnd(), SW_SHOW);
    fitToForm();
}

void CMainFrame::createMenu()
{
    HMENU bar = CreateMenu();
    for (const PopupData& popup : LoadMainMenu()) {
        HMENU menu = CreatePopupMenu();
        for (const MenuItemData& item : popup.items) {
            // A command id of 0 in the menu data stands for a separator.
            if (item.commandId == 0)
                AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            else
                AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(item.commandId), item.text.c_str());
        }
        AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(menu), popup.text.c_str());
    }
    // From here on the window owns the bar with its popups, and they are destroyed along with it.
    SetMenu(m_hwnd, bar);

    std::vector<ACCEL> table;
    for (const AcceleratorData& a : AcceleratorTable()) {
        // No entry highlights the menu bar when it is used.
        BYTE flags = FVIRTKEY | FNOINVERT;
        flags |= (a.control ? FCONTROL : 0) | (a.alt ? FALT : 0) | (a.shift ? FSHIFT : 0);
        table.push_back({flags, static_cast<WORD>(a.virtualKey), static_cast<WORD>(a.commandId)});
    }
    m_accelerators = CreateAcceleratorTableW(table.data(), static_cast<int>(table.size()));
}

void CMainFrame::createStatusBar()
{
    // Created without a size, because the bar places itself along the bottom edge when
    // recalcLayout() sends it WM_SIZE.
    m_wndStatusBar = CreateWindowExW(0, STATUSCLASSNAMEW, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, m_hwnd,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(AFX_IDW_STATUS_BAR)), m_instance,
                                     nullptr);
    // Kept for both uses: layoutStatusParts() measures these texts and updateIndicators() shows
    // them.
    for (const Indicator& indicator : kIndicators)
        m_indicatorTexts[indicator.stringId] = LoadText(indicator.stringId);
    layoutStatusParts();
    SendMessageW(m_wndStatusBar, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(LoadText(res::IDS_IDLEMESSAGE).c_str()));
    updateIndicators();
}

// Gives each lock-key pane the width of its text and leaves the rest to the message pane.
// SB_SETPARTS takes right edges, so they are worked out from the right end of the client area.
// With a client width of 400 and four widths of 40, the edges are 240, 280, 320, 360 and -1.
void CMainFrame::layoutStatusParts()
{
    HDC dc = GetDC(m_wndStatusBar);
    const auto font = reinterpret_cast<HFONT>(SendMessageW(m_wndStatusBar, WM_GETFONT, 0, 0));
    // The text has to be measured in the font the bar draws with; a bar that reports none gets the
    // default one.
    HGDIOBJ previous = SelectObject(dc, font != nullptr ? font : GetStockObject(DEFAULT_GUI_FONT));
    std::vector<int> widths;
    for (const Indicator& indicator : kIndicators) {
        SIZE extent{};
        const std::wstring& text = m_indicatorTexts[indicator.stringId];
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        widths.push_back(extent.cx + 2 * GetSystemMetrics(SM_CXEDGE) + 6);
    }
    // The DC gets its earlier font back before it is released.
    SelectObject(dc, previous);
    ReleaseDC(m_wndStatusBar, dc);

    RECT client{};
    GetClientRect(m_hwnd, &client);
    int right = client.right;
    std::vector<int> edges(kIndicators.size() + 1);
    // An edge of -1 lets the last pane reach to the end of the bar.
    edges.back() = -1;
    // Counts 3, 2, 1 for four panes. Edge i is the left side of pane i + 1, whose width is
    // widths[i]; edge 0 follows after the loop.
    for (std::size_t i = kIndicators.size(); i-- > 1;) {
        right -= widths[i];
        edges[i] = right;
    }
    right -= widths[0];
    edges[0] = right;
    SendMessageW(m_wndStatusBar, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
}

// Shows the text of each lock key that is on and empties the pane of one that is off. Run() calls
// this after every keyboard message it does not drop, so a pane is written only when its text
// differs.
void CMainFrame::updateIndicators()
{
    if (m_wndStatusBar == nullptr)
        return;
    for (std::size_t i = 0; i < kIndicators.size(); ++i) {
        // The low bit is the toggle state; the high bit would only say that the key is held down.
        const bool on = (GetKeyState(kIndicators[i].virtualKey) & 1) != 0;
        const std::wstring text = on ? m_indicatorTexts[kIndicators[i].stringId] : std::wstring();
        std::wstring shown(64, L'\0');
        // Pane 0 holds the message, so indicator i sits in pane i + 1. The low word of the answer
        // is the length of the text.
        const auto length = LOWORD(SendMessageW(m_wndStatusBar, SB_GETTEXTW, i + 1, reinterpret_cast<LPARAM>(shown.data())));
        shown.resize(length);
        if (shown != text)
            SendMessageW(m_wndStatusBar, SB_SETTEXTW, i + 1, reinterpret_cast<LPARAM>(text.c_str()));
    }
}

// Leaves the status bar its strip at the bottom while it is shown and gives the rest to both
// forms, the hidden one included.
void CMainFrame::recalcLayout()
{
    RECT client{};
    GetClientRect(m_hwnd, &client);
    int bottom = client.bottom;
    if (IsShown(m_wndStatusBar)) {
        // The bar works out its own place and height from its parent, so this comes before its
        // rectangle is read.
        SendMessageW(m_wndStatusBar, WM_SIZE, 0, 0);
        layoutStatusParts();
        RECT bar{};
        GetWindowRect(m_wndStatusBar, &bar);
        bottom -= bar.bottom - bar.top;
    }
    for (CRunFormView* view : {static_cast<CRunFormView*>(m_pBunView.get()), static_cast<CRunFormView*>(m_pKetsuView.get())})
        if (view != nullptr)
            MoveWindow(view->hwnd(), 0, 0, client.right, bottom, TRUE);
}

void CMainFrame::fitToForm()
{
    // The client area holds the form and, below it, the status bar.
    RECT form{};
    GetWindowRect(m_pBunView->hwnd(), &form);
    RECT bar{};
    GetWindowRect(m_wndStatusBar, &bar);
    const int width = form.right - form.left;
    const int height = form.bottom - form.top + (bar.bottom - bar.top);
    for (int attempt = 0; attempt < 2; ++attempt) { // the menu bar may wrap at the first width
        RECT client{};
        GetClientRect(m_hwnd, &client);
        RECT window{};
        GetWindowRect(m_hwnd, &window);
        // What borders, caption and menu add around the client area: a window 410 wide with a
        // client area of 400 needs 10 more than the form.
        const int frameWidth = (window.right - window.left) - client.right;
        const int frameHeight = (window.bottom - window.top) - client.bottom;
        SetWindowPos(m_hwnd, nullptr, 0, 0, width + frameWidth, height + frameHeight,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    recalcLayout();
}

void CMainFrame::OnCreateKetsuView()
{
    // A repeated message must not replace a form that is already in use.
    if (m_pKetsuView != nullptr)
        return;
    m_pKetsuView = std::make_unique<CKETSUView>(m_window.join(), m_hwnd);
    SetWindowLongPtrW(m_pKetsuView->hwnd(), GWLP_ID, AFX_IDW_PANE_FIRST + 1);
    m_pKetsuView->OnInitialUpdate();
    recalcLayout();
}

void CMainFrame::OnTakeCommandLine()
{
    const model::HandOff handOff = model::Window::TakeCommandLine(m_commandLineTail);
    if (handOff.switchToJoining) // runs from the message loop, after the hidden form has read the file
        PostMessageW(m_hwnd, WM_COMMAND, res::ID_VIEW_KETSU, 0);
    CRunFormView* form = handOff.form == model::Mode::Joining ? static_cast<CRunFormView*>(m_pKetsuView.get())
                                                             : m_pBunView.get();
    form->setFileText(handOff.path);
}

// Falls back to the division form while the joining form does not exist. The result is null until
// OnCreate() has made the first form, so handlers that can run that early test it.
CRunFormView* CMainFrame::GetActiveView() const
{
    if (m_window.mode() == model::Mode::Joining && m_pKetsuView != nullptr)
        return m_pKetsuView.get();
    return m_pBunView.get();
}

bool CMainFrame::isRunning() const
{
    return (m_pBunView != nullptr && m_pBunView->isRunning()) || (m_pKetsuView != nullptr && m_pKetsuView->isRunning());
}

// Says whether a command may run and whether it is ticked. OnInitMenuPopup() displays the answer
// and executeCommand() obeys it, so an accelerator cannot start what the menu shows greyed.
model::CommandState CMainFrame::commandState(int id) const
{
    const auto modeState = [this](model::Mode mode) {
        model::CommandState state = m_window.modeCommandState(mode);
        state.enabled = state.enabled && m_pKetsuView != nullptr; // nothing before the second form exists
        return state;
    };
    switch (id) {
    case res::ID_FILE_NEW:
    case res::ID_FILE_OPEN:
    case res::ID_FILE_SAVE:
    case res::ID_FILE_USERSIZE:
    case res::ID_APP_EXIT:
    case res::ID_APP_ABOUT:
    case res::ID_FILE_RECOVERY:
        return {};
    case res::ID_FILE_CHECKSUM:
        return {true, m_window.division().checksum()};
    case res::ID_FILE_VERIFY:
    // Both commands run on the joining form, so they also wait until it exists.
    case res::ID_FILE_REPAIR: {
        model::CommandState state = m_window.setCommandState();
        state.enabled = state.enabled && m_pKetsuView != nullptr;
        return state;
    }
    case res::ID_VIEW_BUN:
        return modeState(model::Mode::Dividing);
    case res::ID_VIEW_KETSU:
        return modeState(model::Mode::Joining);
    case res::ID_VIEW_STATUS_BAR:
        return {true, IsShown(m_wndStatusBar)};
    default:
        return {false, false}; // nobody handles it: disabled, and it does nothing
    }
}

bool CMainFrame::executeCommand(int id)
{
    // Asked again at execution, because accelerators and posted commands do not come through an
    // opened menu.
    if (!commandState(id).enabled)
        return false;
    switch (id) {
    case res::ID_FILE_NEW:
        OnFileNew();
        break;
    case res::ID_FILE_OPEN:
        GetActiveView()->OnFileOpen();
        break;
    case res::ID_FILE_SAVE:
        OnFileSave();
        break;
    case res::ID_FILE_USERSIZE:
        OnFileUserSize();
        break;
    case res::ID_FILE_CHECKSUM:
        m_window.division().setChecksum(!m_window.division().checksum());
        break;
    case res::ID_FILE_RECOVERY:
        CRecoveryDlg(m_window.division()).DoModal(m_hwnd);
        break;
    case res::ID_FILE_VERIFY:
        m_pKetsuView->OnVerify();
        break;
    case res::ID_FILE_REPAIR:
        m_pKetsuView->OnRepair();
        break;
    case res::ID_APP_EXIT:
        // Posted as a close request, so that Exit goes through OnClose() like the close box and
        // waits for a run.
        PostMessageW(m_hwnd, WM_CLOSE, 0, 0);
        break;
    case res::ID_APP_ABOUT:
        ShowAboutBox(m_hwnd);
        break;
    // SwitchView() toggles whichever of the two was chosen; which one may be chosen is settled by
    // commandState().
    case res::ID_VIEW_BUN:
    case res::ID_VIEW_KETSU:
        SwitchView();
        break;
    case res::ID_VIEW_STATUS_BAR:
        OnViewStatusBar();
        break;
    }
    return true;
}

// The states are worked out as a popup opens, so a change in the model needs no update of the
// menu.
void CMainFrame::OnInitMenuPopup(HMENU menu)
{
    for (int i = 0, count = GetMenuItemCount(menu); i < count; ++i) {
        const UINT id = GetMenuItemID(menu, i);
        if (id == 0 || id == static_cast<UINT>(-1))
            continue; // a separator or a submenu
        const model::CommandState ui = commandState(static_cast<int>(id));
        EnableMenuItem(menu, id, MF_BYCOMMAND | (ui.enabled ? MF_ENABLED : MF_GRAYED));
        CheckMenuItem(menu, id, MF_BYCOMMAND | (ui.checked ? MF_CHECKED : MF_UNCHECKED));
    }
}

void CMainFrame::OnMenuSelect(UINT item, UINT flags, HMENU menu)
{
    std::wstring prompt;
    // This test has to come first: 0xFFFF also contains the MF_POPUP bit, and the next branch
    // would clear the prompt instead of restoring the idle message.
    if (flags == 0xFFFF && menu == nullptr)
        prompt = LoadText(res::IDS_IDLEMESSAGE); // the menu has closed
    else if ((flags & (MF_POPUP | MF_SEPARATOR)) != 0)
        prompt.clear();
    else if ((flags & MF_SYSMENU) != 0)
        prompt = LoadText(SystemCommandPromptId(item));
    else
        prompt = MenuPrompt(static_cast<int>(item));
    SendMessageW(m_wndStatusBar, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(prompt.c_str()));
}

void CMainFrame::SwitchView()
{
    if (m_pKetsuView == nullptr)
        return;
    // Read before switchMode() changes it; the two choices below depend on the mode being left.
    const bool dividing = m_window.mode() == model::Mode::Dividing;
    m_window.switchMode();
    CRunFormView* toShow = dividing ? static_cast<CRunFormView*>(m_pKetsuView.get()) : m_pBunView.get();
    CRunFormView* toHide = dividing ? static_cast<CRunFormView*>(m_pBunView.get()) : m_pKetsuView.get();
    // Has to happen while the form is still shown and may hold the focus.
    toHide->rememberFocus();
    // The forms swap their ids, so that the one shown bears the first pane's id after every
    // switch.
    const LONG_PTR shownId = GetWindowLongPtrW(toShow->hwnd(), GWLP_ID);
    SetWindowLongPtrW(toShow->hwnd(), GWLP_ID, AFX_IDW_PANE_FIRST);
    SetWindowLongPtrW(toHide->hwnd(), GWLP_ID, shownId);
    ShowWindow(toShow->hwnd(), SW_SHOW);
    ShowWindow(toHide->hwnd(), SW_HIDE);
    // Moves the focus only while the frame is the active window; otherwise WM_SETFOCUS does it
    // when the user comes back.
    if (GetActiveWindow() == m_hwnd && toShow->focusControl() != nullptr)
        SetFocus(toShow->focusControl());
    recalcLayout();
    setCaption({}); // "PELK" after every switch
}

void CMainFrame::OnFileUserSize()
{
    CSizeDlg dialog(m_window.division().storedUserSize());
    // After a cancel setUserSize() is not called, and the list is rebuilt only when the model
    // answers true.
    if (dialog.DoModal(m_hwnd) && m_window.division().setUserSize(dialog.m_nUserSize))
        m_pBunView->showSizeList();
}

void CMainFrame::OnViewStatusBar()
{
    // The window keeps its size; the form takes the freed space, or gives it back.
    ShowWindow(m_wndStatusBar, IsShown(m_wndStatusBar) ? SW_HIDE : SW_SHOW);
    recalcLayout();
}

void CMainFrame::OnFileNew()
{
    // The one document is renewed in place: both forms load their values again, and it is untitled.
    m_documentPath.clear();
    m_pBunView->OnInitialUpdate();
    // The joining form is made from a posted message, so it may not exist yet.
    if (m_pKetsuView != nullptr)
        m_pKetsuView->OnInitialUpdate();
    setCaption(LoadText(res::IDS_FRAMEWORK_UNTITLED));
}

void CMainFrame::OnFileSave()
{
    // The document holds nothing: saving writes an empty file, asked for once and then written again.
    if (m_documentPath.empty()) {
        const std::wstring chosen = ChooseFileToSave(m_hwnd, LoadText(res::IDS_FRAMEWORK_UNTITLED));
        // Cancelling leaves m_documentPath empty, so the next save asks again.
        if (chosen.empty())
            return;
        m_documentPath = chosen;
    }
    // CREATE_ALWAYS cuts an existing file down to zero length.
    HANDLE file = CreateFileW(m_documentPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    setCaption(Widen(SplitPath(Narrow(m_documentPath)).nameWithExtension()));
}

void CMainFrame::setCaption(const std::wstring& documentTitle)
{
    // A document "a.txt" gives "a.txt - " and the frame's title; an empty title gives the frame's
    // title alone.
    const std::wstring caption = documentTitle.empty() ? FrameTitle() : documentTitle + L" - " + FrameTitle();
    SetWindowTextW(m_hwnd, caption.c_str());
}

void CMainFrame::OnClose()
{
    if (isRunning()) {
        // The run stops as an interrupt stops it, removing what it wrote; the window closes once it ended.
        m_closeAfterRun = true;
        GetActiveView()->stopRun();
        // The window stays alive, so that the loop can still receive kFormRunEndedMessage, on
        // which OnRunEnded() destroys it.
        return;
    }
    DestroyWindow(m_hwnd);
}

void CMainFrame::OnRunEnded()
{
    // A run that ends without a close request leaves the window open.
    if (m_closeAfterRun && !isRunning())
        DestroyWindow(m_hwnd);
}

void CMainFrame::OnDestroy()
{
    RECT window{};
    GetWindowRect(m_hwnd, &window);
    // A minimised window reports a place off the screen instead of its normal one, so the model is
    // told of that state along with the position.
    m_window.storePosition({window.left, window.top}, IsIconic(m_hwnd) != FALSE);
    // Ends the loop in Run(); the 0 becomes the program's exit code.
    PostQuitMessage(0);
}

// Offers a message first to the accelerators and then to the active form's dialog handling. True
// means that it has been dealt with and must not be dispatched again.
bool CMainFrame::translate(MSG& message)
{
    if (message.hwnd != m_hwnd && !IsChild(m_hwnd, message.hwnd))
        return false; // a modal dialog's own loop, or another window
    // The frame's keys come before the focused control's, so Ctrl+C and the like reach no field.
    if (TranslateAcceleratorW(m_hwnd, m_accelerators, &message)) {
        // Wine's default handling opens the menu when Alt is released after no other key it saw; it has
        // to see Alt+1 and Alt+2 too, which do nothing there.
        if (message.message == WM_SYSKEYDOWN)
            DefWindowProcW(m_hwnd, message.message, message.wParam, message.lParam);
        return true;
    }
    CRunFormView* view = GetActiveView();
    // The forms are modeless child dialogs, so Tab, the arrow keys and Enter work in them only
    // through this call.
    return view != nullptr && IsDialogMessageW(view->hwnd(), &message);
}

int CMainFrame::Run()
{
    MSG message{};
    // WM_QUIT gives 0 and an error gives -1; both end the loop.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (isRunning() && IsUserInput(message)) {
            // A drop that is thrown away reaches no handler that could free its handle, so it is
            // freed here.
            if (message.message == WM_DROPFILES)
                DragFinish(reinterpret_cast<HDROP>(message.wParam));
            continue;
        }
        if (!translate(message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // Comes after the dispatch and also covers keys that translate() has taken.
        if (IsKeyboardMessage(message.message))
            updateIndicators();
    }
    // After WM_QUIT this is the value given to PostQuitMessage.
    return static_cast<int>(message.wParam);
}

} // namespace pelk::win32
