#pragma once

// The recombination form: the user names an info file, sees the name of the file it rebuilds, and joins.

#include <cstdint>

#include "win32/run_form_view.h"

namespace pelk::win32 {

class CKETSUView final : public CRunFormView {
public:
    explicit CKETSUView(HWND frame);

private:
    void OnChangeFile() override;
    BackgroundRun::Job executeJob() override;

    std::int32_t m_nPieceCount = 0;
};

} // namespace pelk::win32
