#pragma once

// The division form: the user names a source file, sees the base name its pieces will get, picks a piece
// size, chooses whether a join batch file is written, and divides.

#include <cstdint>

#include "win32/run_form_view.h"

namespace pelk::win32 {

class CBUNView final : public CRunFormView {
public:
    explicit CBUNView(HWND frame);

    void OnInitialUpdate() override;
    // Gives the size list's fourth item the user's own size; the selected index stays as it was.
    void setUserSizeItem(std::uint32_t userSize);

private:
    void OnChangeFile() override;
    BackgroundRun::Job executeJob() override;
    bool OnControl(int id, int code) override;

    bool m_bMakeBatch = false;
};

} // namespace pelk::win32
