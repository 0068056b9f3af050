#pragma once

// An extended dialog template (DLGTEMPLATEEX) built in memory from res/'s data, so that the system's dialog
// manager creates the controls, converts the dialog units with the template's font and keeps the tab order,
// as it does for a template compiled into the program.

#include <vector>

#include "win32/windows_api.h"

#include "win32/resources.h"

namespace pelk::win32 {

class DialogTemplateBuffer {
public:
    explicit DialogTemplateBuffer(const DialogData& dialog);

    // For CreateDialogIndirectParamW and DialogBoxIndirectParamW.
    const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(m_words.data()); }

private:
    void word(WORD value) { m_words.push_back(value); }
    void dword(DWORD value);
    void text(const std::wstring& value); // zero-terminated
    void alignToDword();
    void control(const ControlData& control);

    std::vector<WORD> m_words;
};

} // namespace pelk::win32
