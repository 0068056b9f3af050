#include "run_form_view.h"

#include <cstdint>
#include <utility>

#include "model/window.h"
#include "res/resource_ids.h"
#include "win32/dialog_template.h"
#include "win32/edit_field.h"
#include "win32/file_dialog.h"
#include "win32/wide.h"

namespace pelk::win32 {
namespace {

constexpr UINT kRunEndedMessage = WM_APP + 1;
constexpr UINT_PTR kFrameTimer = 1;
constexpr UINT kFrameMilliseconds = 100; // at most ten frames a second: a paint per report slows a run

// A field that takes a dropped file's path as its text, as the model says; then the form sees EN_CHANGE.
LRESULT CALLBACK DropEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    if (message == WM_DROPFILES) {
        auto* drop = reinterpret_cast<HDROP>(wParam);
        std::vector<std::string> paths;
        const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            std::wstring path(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
            path.resize(DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size())));
            paths.push_back(Narrow(path));
        }
        DragFinish(drop);
        if (const auto text = model::Window::DroppedPath(paths))
            SetWindowTextW(edit, Widen(*text).c_str());
        return 0;
    }
    if (message == WM_NCDESTROY)
        RemoveWindowSubclass(edit, DropEditProc, 1);
    return DefSubclassProc(edit, message, wParam, lParam);
}

} // namespace

CRunFormView::CRunFormView(int templateId, int fileId, std::vector<FileFilter> filters, HWND frame)
    : m_fileId(fileId)
    , m_filters(std::move(filters))
{
    const DialogTemplateBuffer buffer(LoadDialog(templateId));
    m_hwnd = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), buffer.get(), frame, DialogProc,
                                        reinterpret_cast<LPARAM>(this));
    SetWindowSubclass(item(m_fileId), DropEditProc, 1, 0);
}

CRunFormView::~CRunFormView()
{
    m_run.reset(); // stops a run that is still going and waits for it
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
            showReports();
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
        OnChangeFile(pathText(m_fileId));
        return true;
    }
    return false;
}

void CRunFormView::OnInitialUpdate()
{
    SetWindowTextW(item(res::IDC_STATUS), m_status.c_str());
}

void CRunFormView::OnFileOpen()
{
    PostMessageW(m_hwnd, WM_COMMAND, MAKEWPARAM(res::IDC_REF, BN_CLICKED), reinterpret_cast<LPARAM>(item(res::IDC_REF)));
}

void CRunFormView::OnRef()
{
    const std::wstring chosen = ChooseFileToOpen(m_hwnd, m_filters);
    if (chosen.empty())
        return;
    model::EnterFolderOf(Narrow(chosen));
    SetWindowTextW(item(m_fileId), chosen.c_str());
}

void CRunFormView::setFileText(const std::string& path)
{
    SetWindowTextW(item(m_fileId), Widen(path).c_str());
}

std::string CRunFormView::pathText(int controlId) const
{
    return NarrowPath(FieldText(item(controlId)));
}

void CRunFormView::setText(int controlId, const std::string& text)
{
    SetWindowTextW(item(controlId), Widen(text).c_str());
}

void CRunFormView::startRun(model::RunJob job, std::function<void()> afterRun)
{
    if (m_run != nullptr)
        return;
    m_afterRun = std::move(afterRun);
    m_report = std::make_unique<RunReport>();
    HWND form = m_hwnd;
    m_run = std::make_unique<model::BackgroundRun>(std::move(job), m_report->sinks(),
                                                   [form] { PostMessageW(form, kRunEndedMessage, 0, 0); });
    SetTimer(m_hwnd, kFrameTimer, kFrameMilliseconds, nullptr);
}

void CRunFormView::stopRun()
{
    m_afterRun = {}; // a run stopped on the way to closing shows nothing more
    if (m_run != nullptr)
        m_run->stop();
}

void CRunFormView::finishRunNow()
{
    stopRun();
    OnRunEnded();
}

void CRunFormView::OnRunEnded()
{
    if (m_run == nullptr)
        return; // shown already
    KillTimer(m_hwnd, kFrameTimer);
    m_run->wait();
    showReports();
    m_run.reset();
    m_report.reset();
    if (const std::function<void()> afterRun = std::exchange(m_afterRun, {}))
        afterRun();
    PostMessageW(GetParent(m_hwnd), kFormRunEndedMessage, 0, 0);
}

void CRunFormView::showReports()
{
    if (m_report != nullptr)
        m_report->takeUpTo(UINT64_MAX, [this](const RunReport::Entry& entry) { show(entry); });
}

void CRunFormView::show(const RunReport::Entry& entry)
{
    using Display = RunReport::Display;
    using Change = RunReport::Change;
    if (entry.display == Display::Status) {
        const std::wstring text = Widen(entry.text);
        if (text != m_status) // a status line set to its own text would flicker
            SetWindowTextW(item(res::IDC_STATUS), text.c_str());
        m_status = text;
        return;
    }
    const bool total = entry.display == Display::Total;
    HWND bar = item(total ? res::IDC_PROGRESS_TOTAL : res::IDC_PROGRESS_PIECE);
    int& upper = total ? m_totalUpper : m_pieceUpper;
    if (entry.change == Change::Range) {
        upper = static_cast<int>(entry.value);
        SendMessageW(bar, PBM_SETRANGE, 0, MAKELPARAM(0, static_cast<std::uint16_t>(upper)));
    } else if (entry.change == Change::Position) {
        // A position beyond the upper bound shows a full bar.
        const std::int64_t position = entry.value < 0 ? 0 : entry.value > upper ? upper : entry.value;
        SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
    }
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
