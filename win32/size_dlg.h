#pragma once

// The piece-size dialog: the user's own piece size, a number of bytes other than 0. The field is read by
// the window model's rule for unsigned numbers.

#include <cstdint>

#include "win32/windows_api.h"

namespace pelk::win32 {

class CSizeDlg {
public:
    explicit CSizeDlg(std::uint32_t userSize) : m_nUserSize(userSize) {}

    // Shows the dialog modally over `owner`; true when it ended with OK.
    bool DoModal(HWND owner);

    std::uint32_t m_nUserSize;

private:
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    void OnOK(HWND dialog);
};

} // namespace pelk::win32
