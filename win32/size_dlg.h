#pragma once

// The piece-size dialog: the user's own piece size, a number of bytes other than 0.

#include <cstdint>
#include <optional>
#include <string_view>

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

// The number in the first 31 characters of `text`: blanks and tabs around it, an optional "+", decimal
// digits, clamped at 4294967295. Refused (nullopt): a "-", no digits at all, "+0", anything else around it.
std::optional<std::uint32_t> ReadUnsignedField(std::wstring_view text);

} // namespace pelk::win32
