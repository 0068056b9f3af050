#pragma once

// The program's one top-level window: menu, accelerators, status bar with the menu prompts and the
// lock-key panes, and the two mode forms of which one is shown. It remembers its position between runs.
// A view of model::Window: the modes, the commands' states, the command line and the position are its.

#include <map>
#include <memory>
#include <string>

#include "model/window.h"
#include "win32/bun_view.h"
#include "win32/ketsu_view.h"
#include "win32/windows_api.h"

namespace pelk::win32 {

// The deferred start-up steps, posted to the frame before its message loop runs.
inline constexpr UINT WM_CREATEKETSUVIEW = 0x1401;
inline constexpr UINT WM_TAKECOMMANDLINE = 0x1402;

class CMainFrame {
public:
    // Creates the frame at the stored position with the division form, fitted around it.
    CMainFrame(model::Window& window, HINSTANCE instance, std::string commandLineTail);
    CMainFrame(const CMainFrame&) = delete;
    CMainFrame& operator=(const CMainFrame&) = delete;

    HWND hwnd() const { return m_hwnd; }
    // Runs the message loop until the window is destroyed; returns the exit code.
    int Run();

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    bool translate(MSG& message);

    void OnCreate();
    void OnCreateKetsuView();
    void OnTakeCommandLine();
    void OnClose();
    void OnDestroy();
    void OnRunEnded();
    void OnInitMenuPopup(HMENU menu);
    void OnMenuSelect(UINT item, UINT flags, HMENU menu);

    model::CommandState commandState(int id) const;
    bool executeCommand(int id);
    void SwitchView();
    void OnFileUserSize();
    void OnViewStatusBar();
    void OnFileNew();
    void OnFileSave();

    CRunFormView* GetActiveView() const;
    bool isRunning() const;
    void createMenu();
    void createStatusBar();
    void layoutStatusParts();
    void updateIndicators();
    void recalcLayout();
    void fitToForm();
    void setCaption(const std::wstring& documentTitle);

    model::Window& m_window;
    HINSTANCE m_instance;
    std::string m_commandLineTail;
    HWND m_hwnd = nullptr;
    HWND m_wndStatusBar = nullptr;
    HACCEL m_accelerators = nullptr;
    std::unique_ptr<CBUNView> m_pBunView;
    std::unique_ptr<CKETSUView> m_pKetsuView;
    std::map<int, std::wstring> m_indicatorTexts;
    std::wstring m_documentPath; // where Save writes, once chosen
    bool m_closeAfterRun = false;
};

} // namespace pelk::win32
