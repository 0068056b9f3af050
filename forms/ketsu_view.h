#pragma once

// The recombination form: the user names an info file, the form reads it at once and shows the name of the
// file that will be rebuilt, and its execute button joins the pieces in the current directory.

#include <cstdint>
#include <string>

#include <QString>

#include "forms/drop_edit.h"
#include "shell/form_view.h"

class QLabel;
class QProgressBar;

namespace pelk {

class CKETSUView : public CFormView {
    Q_OBJECT
public:
    explicit CKETSUView(QWidget* parent = nullptr);

    // The info file field: read-only for typing; setting its text runs OnChangeKetsuFile.
    CDropEdit& fileEdit() { return *m_editKetsuFile; }
    std::int32_t pieceCount() const { return m_nPieceCount; }
    const QString& statusText() const { return m_strStatus; }

    void OnChangeKetsuFile();
    void OnRef();
    void OnFileOpen();
    void OnExecute();
    void ShowStatus(const std::string& text);

protected:
    void DoDataExchange(bool saveAndValidate) override;

private:
    // The count of the last info file read. Before the first read it is 0, so a recombination started
    // then is refused by the engine as having no pieces.
    std::int32_t m_nPieceCount = 0;
    CPathEdit* m_editOutName;
    CDropEdit* m_editKetsuFile;
    QProgressBar* m_progressPiece;
    QProgressBar* m_progressTotal;
    QLabel* m_labelStatus;
    QString m_strStatus;
};

} // namespace pelk
