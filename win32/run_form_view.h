#pragma once

// What the two mode forms share: a child dialog built from its template, a file field that the browse
// button ("ref", File > Open) and a dropped file fill, a name field, the status line and two progress bars
// that a run of the form's command draws on, and the execute button that starts the run. The forms' state
// and rules are the window model's (model/); these views show them and hand them the user's actions.

#include <functional>
#include <memory>
#include <string>

#include "model/background_run.h"
#include "model/run_job.h"
#include "model/run_report.h"
#include "win32/file_dialog.h"
#include "win32/resources.h"
#include "win32/windows_api.h"

namespace pelk::win32 {

// A form tells its frame that its run has ended through this message to the frame's window.
inline constexpr UINT kFormRunEndedMessage = WM_APP + 2;

class CRunFormView {
public:
    // Creates the form hidden, as a child of `frame`; `fileId` names its file field, `filters` the browse
    // dialog's entries.
    CRunFormView(int templateId, int fileId, std::vector<FileFilter> filters, HWND frame);
    virtual ~CRunFormView();
    CRunFormView(const CRunFormView&) = delete;
    CRunFormView& operator=(const CRunFormView&) = delete;

    HWND hwnd() const { return m_hwnd; }
    // Shows the model's values in the controls (start-up, and New).
    virtual void OnInitialUpdate();
    // File > Open, Ctrl+O: clicks the browse button once the command has finished.
    void OnFileOpen();
    // Sets the file field's text, which hands it to the model as any change does.
    void setFileText(const std::string& path);

    bool isRunning() const { return m_run != nullptr; }
    // Asks the run in progress to stop as an interrupt would: it removes what it wrote.
    void stopRun();
    // Stops a run in progress and waits until it has removed what it wrote (the system is ending).
    void finishRunNow();
    // The control that had the focus when the form was last left, or its first tab stop.
    HWND focusControl() const;
    void rememberFocus();

protected:
    // The file field's text changed to `path`.
    virtual void OnChangeFile(const std::string& path) = 0;
    // The execute button: the one place the form's command is started.
    virtual void OnExecute() = 0;
    // A command from one of the form's own controls; true when handled.
    virtual bool OnControl(int id, int code);

    // Runs `job` as the execute button runs the form's command; `afterRun` follows once its last report is
    // shown. Does nothing while a run is in progress.
    void startRun(model::RunJob job, std::function<void()> afterRun = {});

    // A field's text as a path in the program's form (see NarrowPath).
    std::string pathText(int controlId) const;
    void setText(int controlId, const std::string& text);
    HWND item(int controlId) const { return GetDlgItem(m_hwnd, controlId); }

private:
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR handle(UINT message, WPARAM wParam, LPARAM lParam);
    void OnRef();
    void OnRunEnded();
    // Shows every report the run has made so far, oldest first.
    void showReports();
    void show(const RunReport::Entry& entry);

    int m_fileId;
    std::vector<FileFilter> m_filters;
    HWND m_hwnd = nullptr;
    HWND m_lastFocus = nullptr;
    std::unique_ptr<RunReport> m_report;
    std::unique_ptr<model::BackgroundRun> m_run;
    std::function<void()> m_afterRun;
    std::wstring m_status; // the status line's text
    int m_totalUpper = 100, m_pieceUpper = 100; // a progress bar starts with the range 0 .. 100
};

} // namespace pelk::win32
