// Reads what the PELK window shows, from outside its process, as a user sees it: the caption, which form
// is shown, each field's text, the size list, the check box, the bars, the status bar and the control with
// the focus; of the active dialog, a field of lines (its text and whether it is read-only) and the file
// types an open dialog lists. The window test drives the window with real input and reads its state with this.
// Prints one "key=value" line each, in UTF-8.

#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kPaneFirst = 59648;
constexpr int kStatusBar = 59393;

std::string Utf8(const std::wstring& text)
{
    if (text.empty())
        return {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                           nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), length, nullptr, nullptr);
    return utf8;
}

std::wstring Text(HWND window)
{
    if (window == nullptr)
        return L"<none>";
    std::wstring buffer(65536, L'\0');
    SendMessageTimeoutW(window, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()), SMTO_ABORTIFHUNG,
                        5000, nullptr);
    buffer.resize(wcslen(buffer.c_str()));
    return buffer;
}

void Print(const char* key, const std::wstring& value)
{
    std::printf("%s=%s\n", key, Utf8(value).c_str());
}

void Print(const char* key, long long value)
{
    std::printf("%s=%lld\n", key, value);
}

LRESULT Send(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
{
    DWORD_PTR result = 0;
    SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, 5000, &result);
    return static_cast<LRESULT>(result);
}

void PrintForm(HWND form)
{
    wchar_t caption[256] = {};
    GetWindowTextW(form, caption, 256);
    const bool dividing = GetDlgItem(form, 1005) != nullptr;
    std::printf("mode=%s\n", dividing ? "divide" : "combine");
    Print("file", Text(GetDlgItem(form, dividing ? 1005 : 1007)));
    Print("outname", Text(GetDlgItem(form, 1008)));
    Print("status", Text(GetDlgItem(form, 1012)));
    Print("total.pos", Send(GetDlgItem(form, 1010), PBM_GETPOS));
    Print("total.upper", Send(GetDlgItem(form, 1010), PBM_GETRANGE, FALSE, 0));
    Print("piece.pos", Send(GetDlgItem(form, 1013), PBM_GETPOS));
    if (!dividing)
        return;
    HWND list = GetDlgItem(form, 1009);
    Print("size.index", Send(list, CB_GETCURSEL));
    const auto count = Send(list, CB_GETCOUNT);
    Print("size.count", count);
    for (int i = 0; i < count; ++i) {
        wchar_t item[256] = {};
        Send(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item));
        const std::string key = "size.item" + std::to_string(i);
        Print(key.c_str(), item);
    }
    Print("batch", Send(GetDlgItem(form, 1014), BM_GETCHECK));
}

// A dialog's field of lines (the first multiline edit), its line breaks shown as "|".
void PrintLinesField(HWND dialog)
{
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t className[32] = {};
        GetClassNameW(child, className, 32);
        const LONG style = GetWindowLongW(child, GWL_STYLE);
        if (_wcsicmp(className, L"Edit") != 0 || (style & ES_MULTILINE) == 0)
            continue;
        std::wstring text = Text(child);
        for (std::size_t at; (at = text.find(L"\r\n")) != std::wstring::npos;)
            text.replace(at, 2, L"|");
        Print("lines", text);
        Print("lines.readonly", (style & ES_READONLY) != 0 ? 1 : 0);
        Print("lines.vscroll", (style & WS_VSCROLL) != 0 ? 1 : 0);
        return;
    }
}

// An open dialog's file types, its combo box cmb1.
void PrintFileTypes(HWND dialog)
{
    HWND types = GetDlgItem(dialog, 0x470);
    if (types == nullptr)
        return;
    const auto count = Send(types, CB_GETCOUNT);
    for (int i = 0; i < count; ++i) {
        wchar_t item[256] = {};
        Send(types, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item));
        const std::string key = "type" + std::to_string(i);
        Print(key.c_str(), item);
    }
}

} // namespace

int main()
{
    HWND frame = FindWindowW(L"PELK", nullptr);
    if (frame == nullptr) {
        std::printf("window=none\n");
        return 1;
    }
    Print("caption", Text(frame));
    RECT rect{};
    GetWindowRect(frame, &rect);
    Print("x", rect.left);
    Print("y", rect.top);
    Print("iconic", IsIconic(frame) ? 1 : 0);
    Print("enabled", IsWindowEnabled(frame) ? 1 : 0);
    HWND bar = GetDlgItem(frame, kStatusBar);
    Print("statusbar", IsWindowVisible(bar) ? 1 : 0);
    Print("prompt", Text(bar)); // a status bar's own text is its first pane's
    HWND form = GetDlgItem(frame, kPaneFirst);
    if (form != nullptr)
        PrintForm(form);
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    if (GetGUIThreadInfo(GetWindowThreadProcessId(frame, nullptr), &gui) && gui.hwndFocus != nullptr)
        Print("focus", GetDlgCtrlID(gui.hwndFocus));
    if (gui.hwndActive != nullptr) {
        Print("active", Text(gui.hwndActive));
        PrintLinesField(gui.hwndActive);
        PrintFileTypes(gui.hwndActive);
    }
    return 0;
}
