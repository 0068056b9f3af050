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
    explicit CSizeDlg(QWidget* owner = nullptr);

    QLineEdit& sizeEdit() { return *m_editUserSize; }

    // Shown in the field when the dialog opens; read from it on OK.
    std::uint32_t m_nUserSize = 0;

    void setVisible(bool visible) override;

protected:
    // Copies the member into the field, or reads the field into the member; false when the text is refused.
    bool DoDataExchange(bool saveAndValidate);
    void OnInitDialog();
    void OnOK();

private:
    QLineEdit* m_editUserSize;
    bool m_initialised = false;
};

} // namespace pelk
