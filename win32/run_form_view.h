#pragma once

// What the two mode forms share: a child dialog built from its template, a file field that the browse
// button ("ref", File > Open) and a dropped file fill, a name field, the status line and two progress bars
// that a run of the form's engine draws on, and the execute button that starts the run.

#include <string>

#include "win32/windows_api.h"

#include "win32/background_run.h"
#include "win32/resources.h"

namespace pelk::win32 {

class CRunFormView {
public:
    // Creates the form hidden, as a child of `frame`; `fileId` names its file field, `filter` the browse
    // dialog's one entry ("*.*" or "*.PLK").
    CRunFormView(int templateId, int fileId, std::wstring filter, HWND frame);
    virtual ~CRunFormView();
    CRunFormView(const CRunFormView&) = delete;
    CRunFormView& operator=(const CRunFormView&) = delete;

    HWND hwnd() const { return m_hwnd; }
    // Loads the form's values into its controls (start-up, and New).
    virtual void OnInitialUpdate();
    // File > Open, Ctrl+O: clicks the browse button once the command has finished.
    void OnFileOpen();
    // Sets the file field's text, which runs the form's change handler as any change does.
    void setFileText(const std::wstring& text);
    std::wstring text(int controlId) const;

    bool isRunning() const { return m_running; }
    void stopRun() { m_run.stop(); }
    // Stops a run in progress and waits until it has removed what it wrote (the system is ending the
    // program).
    void finishRunNow();
    // The control that had the focus when the form was last left, or its first tab stop.
    HWND focusControl() const;
    void rememberFocus();

protected:
    virtual void OnChangeFile() = 0;
    virtual BackgroundRun::Job executeJob() = 0;
    // A command from one of the form's own controls; true when handled.
    virtual bool OnControl(int id, int code);

    std::string textUtf8(int controlId) const;
    void setText(int controlId, const std::wstring& text);
    HWND item(int controlId) const { return GetDlgItem(m_hwnd, controlId); }

private:
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR handle(UINT message, WPARAM wParam, LPARAM lParam);
    void OnRef();
    void OnExecute();
    void OnRunEnded();
    void show(const RunPicture& picture);

    int m_fileId;
    std::wstring m_filter;
    HWND m_hwnd = nullptr;
    HWND m_lastFocus = nullptr;
    DialogData m_template;
    BackgroundRun m_run;
    bool m_running = false;
    RunPicture m_shown;
};

// The frame learns of each run's end through this message to its own window.
inline constexpr UINT kFormRunEndedMessage = WM_APP + 2;

} // namespace pelk::win32
