#pragma once

// The recombination form: the user names an info file, the form reads it at once and shows the name of the
// file that will be rebuilt, and its execute button joins the pieces in the current directory.

#include <cstdint>

#include "forms/run_form_view.h"

namespace pelk {

class CKETSUView : public CRunFormView {
    Q_OBJECT
public:
    explicit CKETSUView(QWidget* parent = nullptr);

    std::int32_t pieceCount() const { return m_nPieceCount; }

    void OnChangeKetsuFile();
    // The one place the recombination engine is run.
    void OnExecute() override;

private:
    // The count of the last info file read. Before the first read it is 0, so a recombination started
    // then is refused by the engine as having no pieces.
    std::int32_t m_nPieceCount = 0;
};

} // namespace pelk
