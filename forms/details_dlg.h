#pragma once

// The details of a check or repair of a set: every line it showed, one per piece and then the verdict, in
// a field the user can select and copy from. OK, Enter, Esc and the close box end it.

#include <string>
#include <vector>

#include <QDialog>

class QPlainTextEdit;

namespace pelk {

class CDetailsDlg : public QDialog {
    Q_OBJECT
public:
    CDetailsDlg(const std::vector<std::string>& lines, QWidget* owner);

    QPlainTextEdit& linesEdit() { return *m_editLines; }

private:
    QPlainTextEdit* m_editLines;
};

} // namespace pelk
