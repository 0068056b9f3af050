#pragma once

// The About box, made from its dialog template; OK, Enter, Esc and the close box end it.

#include <QDialog>

namespace pelk {

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* owner);
};

} // namespace pelk
