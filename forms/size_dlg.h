#pragma once

// The piece-size dialog: the user's own piece size in bytes. OK closes it only for a number other than 0;
// a text that is not an unsigned number is refused with a message box and the dialog stays open.

#include <cstdint>

#include <QDialog>

class QLineEdit;

namespace pelk {

class CSizeDlg : public QDialog {
    Q_OBJECT
public:
    // Opens showing `userSize`, with the focus in the field.
    explicit CSizeDlg(std::uint32_t userSize, QWidget* owner = nullptr);

    QLineEdit& sizeEdit() { return *m_editUserSize; }

    // The size shown when the dialog opened; after OK the size read from the field.
    std::uint32_t m_nUserSize;

protected:
    // Copies the member into the field, or reads the field into the member; false when the text is refused.
    bool DoDataExchange(bool saveAndValidate);
    void OnInitDialog();
    void OnOK();

private:
    QLineEdit* m_editUserSize;
};

} // namespace pelk
