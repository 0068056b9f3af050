#pragma once

// The division form: the user names a source file, sees the base name its pieces will get, picks a piece
// size, chooses whether a join batch file is written, and divides.

#include <cstdint>
#include <string>

#include "forms/run_form_view.h"

class QCheckBox;
class QComboBox;

namespace pelk {

class CBUNView : public CRunFormView {
    Q_OBJECT
public:
    explicit CBUNView(QWidget* parent = nullptr);

    void OnInitialUpdate() override;

    // The piece size that the list item `index` stands for; USERSIZE is read from the settings now.
    static std::uint32_t pieceSizeForIndex(int index);

    void OnChangeBunFile();
    void OnSelEndOkSize(int index);
    // The one place the division engine is run.
    void OnExecute() override;

protected:
    void DoDataExchange(bool saveAndValidate) override;

private:
    // Gives the list its fourth item, the user's own size, so that it holds exactly four items.
    void setUserSizeItem(std::uint32_t userSize);
    std::string baseNameForDivision() const;

    QComboBox* m_comboSize;
    QCheckBox* m_checkMakeBatch;
    // The check box as the last division read it; an initial update (New) shows it again.
    bool m_bMakeBatch = false;
};

} // namespace pelk
