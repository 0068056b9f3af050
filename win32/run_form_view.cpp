#include "run_form_view.h"


#include "res/resource_ids.h"
#include "win32/dialog_template.h"
#include "win32/file_dialog.h"
#include "win32/wide.h"

namespace pelk::win32 {
namespace {

constexpr UINT_PTR kFrameTimer = 1;
constexpr UINT kFrameMilliseconds = 100; // at most ten frames a second: painting is not free

// A field that takes the full path of exactly one dropped file as its text; several files change nothing.
LRESULT CALLBACK DropEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    if (message == WM_DROPFILES) {
        auto* drop = reinterpret_cast<HDROP>(wParam);
        if (DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) == 1) {
            std::wstring path(DragQueryFileW(drop, 0, nullptr, 0) + 1, L'\0');
            path.resize(DragQueryFileW(drop, 0, path.data(), static_cast<UINT>(path.size())));
            SetWindowTextW(edit, path.c_str()); // the form receives EN_CHANGE
        }
        DragFinish(drop);
        return 0;
    }
    if (message == WM_NCDESTROY)
        RemoveWindowSubclass(edit, DropEditProc, 1);
    return DefSubclassProc(edit, message, wParam, lParam);
}

} // namespace

CRunFormView::CRunFormView(int templateId, int fileId, std::wstring filter, HWND frame)
    : m_fileId(fileId)
    , m_filter(std::move(filter))
    , m_template(LoadDialog(templateId))
{
    const DialogTemplateBuffer buffer(m_template);
    m_hwnd = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), buffer.get(), frame, DialogProc,
                                        reinterpret_cast<LPARAM>(this));
    SetWindowSubclass(item(m_fileId), DropEditProc, 1, 0);
}

CRunFormView::~CRunFormView()
{
    if (m_hwnd != nullptr && IsWindow(m_hwnd))
        DestroyWindow(m_hwnd);
}

INT_PTR CALLBACK CRunFormView::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    auto* form = reinterpret_cast<CRunFormView*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (form == nullptr)
        return FALSE;
    if (message == WM_INITDIALOG)
        form->m_hwnd = dialog;
    return form->handle(message, wParam, lParam);
}

INT_PTR CRunFormView::handle(UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        return FALSE; // the frame gives the focus when it shows the form
    case WM_COMMAND:
        return OnControl(LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    case WM_TIMER:
        if (wParam == kFrameTimer)
            show(m_run.picture());
        return TRUE;
    case kRunEndedMessage:
        OnRunEnded();
        return TRUE;
    }
    return FALSE;
}

bool CRunFormView::OnControl(int id, int code)
{
    if (id == res::IDC_REF && code == BN_CLICKED) {
        OnRef();
        return true;
    }
    if (id == res::IDC_EXECUTE && code == BN_CLICKED) {
        OnExecute();
        return true;
    }
    if (id == m_fileId && code == EN_CHANGE) {
        OnChangeFile();
        return true;
    }
    return false;
}

void CRunFormView::OnInitialUpdate()
{
    setText(res::IDC_STATUS, Widen(m_shown.status));
}

void CRunFormView::OnFileOpen()
{
    PostMessageW(m_hwnd, WM_COMMAND, MAKEWPARAM(res::IDC_REF, BN_CLICKED), reinterpret_cast<LPARAM>(item(res::IDC_REF)));
}

void CRunFormView::OnRef()
{
    // The open dialog leaves the current directory at the chosen file's folder, so that the files a run
    // names without a folder are found and made beside the chosen file.
    const std::wstring chosen = ChooseFileToOpen(m_hwnd, m_filter);
    if (!chosen.empty())
        setFileText(chosen);
}

void CRunFormView::setFileText(const std::wstring& text)
{
    SetWindowTextW(item(m_fileId), text.c_str());
}

std::wstring CRunFormView::text(int controlId) const
{
    HWND control = item(controlId);
    std::wstring value(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    value.resize(static_cast<std::size_t>(GetWindowTextW(control, value.data(), static_cast<int>(value.size()))));
    return value;
}

std::string CRunFormView::textUtf8(int controlId) const
{
    return Narrow(text(controlId));
}

void CRunFormView::setText(int controlId, const std::wstring& text)
{
    SetWindowTextW(item(controlId), text.c_str());
}

void CRunFormView::OnExecute()
{
    if (m_running)
        return;
    BackgroundRun::Job job = executeJob();
    m_running = true;
    m_run.start(std::move(job), m_shown, m_hwnd);
    SetTimer(m_hwnd, kFrameTimer, kFrameMilliseconds, nullptr);
}

void CRunFormView::finishRunNow()
{
    if (!m_running)
        return;
    m_run.stop();
    KillTimer(m_hwnd, kFrameTimer);
    m_run.join();
    m_running = false;
    show(m_run.picture());
}

void CRunFormView::OnRunEnded()
{
    if (!m_running)
        return; // finished already

    KillTimer(m_hwnd, kFrameTimer);
    m_run.join();
    m_running = false;
    show(m_run.picture());
    PostMessageW(GetParent(m_hwnd), kFormRunEndedMessage, 0, 0);
}

void CRunFormView::show(const RunPicture& picture)
{
    // Only what changed is set: a status line set to its own text would flicker.
    if (picture.status != m_shown.status)
        setText(res::IDC_STATUS, Widen(picture.status));
    const auto bar = [this](int id, std::uint16_t upper, std::int64_t position) {
        SendMessageW(item(id), PBM_SETRANGE, 0, MAKELPARAM(0, upper));
        const std::int64_t clamped = position < 0 ? 0 : position > upper ? upper : position;
        SendMessageW(item(id), PBM_SETPOS, static_cast<WPARAM>(clamped), 0);
    };
    if (picture.totalUpper != m_shown.totalUpper || picture.totalPosition != m_shown.totalPosition)
        bar(res::IDC_PROGRESS_TOTAL, picture.totalUpper, picture.totalPosition);
    if (picture.pieceUpper != m_shown.pieceUpper || picture.piecePosition != m_shown.piecePosition)
        bar(res::IDC_PROGRESS_PIECE, picture.pieceUpper, picture.piecePosition);
    m_shown = picture;
}

void CRunFormView::rememberFocus()
{
    HWND focus = GetFocus();
    if (focus != nullptr && IsChild(m_hwnd, focus))
        m_lastFocus = focus;
}

HWND CRunFormView::focusControl() const
{
    if (m_lastFocus != nullptr && IsChild(m_hwnd, m_lastFocus))
        return m_lastFocus;
    return GetNextDlgTabItem(m_hwnd, nullptr, FALSE);
}

} // namespace pelk::win32
