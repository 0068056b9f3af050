// pelk.exe: the PELK window on Windows.

#include "win32/windows_api.h"


#include "language/language.h"
#include "model/window.h"
#include "win32/command_line.h"
#include "win32/main_frame.h"
#include "win32/settings.h"
#include "win32/wide.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show)
{
    // Japanese texts where the user's interface language is Japanese, English for every other language.
    const bool japanese = PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE;
    // Set before the frame is made, because its constructor already loads texts for the menu and
    // the status bar.
    pelk::SetCurrentLanguage(japanese ? pelk::Language::Japanese : pelk::Language::English);

    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES | ICC_PROGRESS_CLASS |
                                                                          ICC_STANDARD_CLASSES};
    // Registers the status bar's and the progress bars' window classes, which must exist before
    // the frame and the forms create such controls.
    InitCommonControlsEx(&controls);

    // The window takes the store and the frame takes the window, so they are declared in this
    // order; as locals they are destroyed in reverse, the frame first.
    pelk::win32::RegistryStore settings;
    pelk::model::Window window(settings);
    pelk::win32::CMainFrame frame(window, instance,
                                  pelk::win32::Narrow(pelk::win32::CommandLineTail(GetCommandLineW())));
    if (frame.hwnd() == nullptr)
        return 1;
    ShowWindow(frame.hwnd(), show);
    UpdateWindow(frame.hwnd());
    return frame.Run();
}
