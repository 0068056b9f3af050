#pragma once

// The division form: the user names a source file, sees the base name its pieces will get, picks a piece
// size, chooses whether a join batch file is written, and divides.

#include <cstdint>
#include <string>

#include <QString>

#include "forms/drop_edit.h"
#include "shell/form_view.h"

class QComboBox;
class QCheckBox;
class QLabel;
class QProgressBar;

namespace pelk {

class CBUNView : public CFormView {
    Q_OBJECT
public:
    explicit CBUNView(QWidget* parent = nullptr);

    void OnInitialUpdate() override;

    // The piece size that the list item `index` stands for; USERSIZE is read from the settings now.
    static std::uint32_t PieceSizeForIndex(int index);

    // The source file field; setting its text runs OnChangeBunFile.
    CDropEdit& fileEdit() { return *m_editBunFile; }
    const QString& statusText() const { return m_strStatus; }

    void OnChangeBunFile();
    void OnRef();
    void OnFileOpen();
    void OnSelEndOkSize(int index);
    void OnExecute();
    void ShowStatus(const std::string& text);

protected:
    void DoDataExchange(bool saveAndValidate) override;

private:
    // Gives the list its fourth item, the user's own size, so that it holds exactly four items.
    void SetUserSizeItem(std::uint32_t userSize);
    std::string BaseNameForDivision() const;

    CDropEdit* m_editBunFile;
    QComboBox* m_comboSize;
    CPathEdit* m_editOutName;
    QProgressBar* m_progressTotal;
    QProgressBar* m_progressPiece;
    QCheckBox* m_checkMakeBatch;
    QLabel* m_labelStatus;
    bool m_bMakeBatch = false;
    QString m_strStatus;
};

} // namespace pelk
