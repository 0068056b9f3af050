#include "dialog_template.h"


namespace pelk::win32 {
namespace {

// The predefined window classes a template names by ordinal.
constexpr WORD kButton = 0x0080;
constexpr WORD kEdit = 0x0081;
constexpr WORD kStatic = 0x0082;
constexpr WORD kComboBox = 0x0085;

struct ControlStyle {
    DWORD style;
    DWORD exStyle;
};

ControlStyle StyleOf(const ControlData& control)
{
    using res::ControlKind;
    DWORD style = WS_CHILD | WS_VISIBLE;
    DWORD exStyle = 0;
    if (control.style & res::TabStop)
        style |= WS_TABSTOP;
    if (control.style & res::Border)
        style |= WS_BORDER;
    if (control.style & res::VScroll)
        style |= WS_VSCROLL;
    switch (control.kind) {
    case ControlKind::Static:
        // A label starts a group, so that the arrow keys do not leave the control it names.
        style |= SS_LEFT | WS_GROUP | ((control.style & res::NoPrefix) ? SS_NOPREFIX : 0);
        break;
    case ControlKind::Icon:
        style |= SS_ICON;
        break;
    case ControlKind::Edit:
        style |= ES_LEFT;
        if (control.style & res::AutoHScroll)
            style |= ES_AUTOHSCROLL;
        if (control.style & res::ReadOnly)
            style |= ES_READONLY;
        if (control.style & res::DigitsOnly)
            style |= ES_NUMBER;
        if (control.style & res::Multiline)
            style |= ES_MULTILINE | ES_AUTOVSCROLL;
        if (control.style & res::AcceptFiles)
            exStyle |= WS_EX_ACCEPTFILES;
        break;
    case ControlKind::PushButton:
        style |= (control.style & res::DefaultButton) ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        break;
    case ControlKind::CheckBox:
        style |= BS_AUTOCHECKBOX;
        break;
    case ControlKind::ComboBox:
        style |= CBS_DROPDOWNLIST; // not sorted: later items go behind the first ones
        break;
    case ControlKind::ProgressBar:
        break;
    }
    return {style, exStyle};
}

} // namespace

void DialogTemplateBuffer::dword(DWORD value)
{
    word(LOWORD(value));
    word(HIWORD(value));
}

void DialogTemplateBuffer::text(const std::wstring& value)
{
    for (wchar_t c : value)
        word(static_cast<WORD>(c));
    word(0);
}

void DialogTemplateBuffer::alignToDword()
{
    if (m_words.size() % 2 != 0)
        word(0);
}

DialogTemplateBuffer::DialogTemplateBuffer(const DialogData& dialog)
{
    const DWORD frame = dialog.childForm ? WS_CHILD | DS_CONTROL
                                         : WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    word(1);      // dlgVer
    word(0xFFFF); // signature: the extended form
    dword(0);     // helpID
    dword(dialog.childForm ? WS_EX_CONTROLPARENT : 0);
    dword(frame | DS_SETFONT | DS_3DLOOK);
    word(static_cast<WORD>(dialog.controls.size()));
    word(0); // x, y: the creator places the dialog
    word(0);
    word(static_cast<WORD>(dialog.cx));
    word(static_cast<WORD>(dialog.cy));
    word(0); // no menu
    word(0); // the system's dialog class
    text(dialog.caption);
    word(static_cast<WORD>(dialog.pointSize));
    word(FW_NORMAL);
    // italic (low byte) and the character set (high byte) that picks the face's script
    word(static_cast<WORD>((dialog.japanese ? SHIFTJIS_CHARSET : DEFAULT_CHARSET) << 8));
    text(dialog.fontFace);
    for (const ControlData& c : dialog.controls)
        control(c);
}

void DialogTemplateBuffer::control(const ControlData& c)
{
    alignToDword();
    const ControlStyle style = StyleOf(c);
    dword(0); // helpID
    dword(style.exStyle);
    dword(style.style);
    word(static_cast<WORD>(c.x));
    word(static_cast<WORD>(c.y));
    word(static_cast<WORD>(c.cx));
    word(static_cast<WORD>(c.cy));
    dword(static_cast<DWORD>(c.id)); // IDC_STATIC's -1 as 0xFFFFFFFF
    switch (c.kind) {
    case res::ControlKind::Static:
    case res::ControlKind::Icon:
        word(0xFFFF), word(kStatic);
        break;
    case res::ControlKind::Edit:
        word(0xFFFF), word(kEdit);
        break;
    case res::ControlKind::PushButton:
    case res::ControlKind::CheckBox:
        word(0xFFFF), word(kButton);
        break;
    case res::ControlKind::ComboBox:
        word(0xFFFF), word(kComboBox);
        break;
    case res::ControlKind::ProgressBar:
        text(PROGRESS_CLASSW);
        break;
    }
    text(c.kind == res::ControlKind::Icon ? std::wstring() : c.text);
    word(0); // no creation data
}

} // namespace pelk::win32
