#pragma once

// Gives the visible form's access keys precedence over the menu bar's, as in a dialog: Alt+F moves the focus
// to the field that "&file to be divided" labels, although the File menu is Alt+F too. A key that no label of
// the form carries still opens its menu.

#include <functional>

#include <QObject>

class QKeyEvent;
class QWidget;

namespace pelk {

class FormMnemonics : public QObject {
    Q_OBJECT
public:
    FormMnemonics(QWidget* window, std::function<QWidget*()> visibleForm);

    // The control that the label with `event`'s access key stands for in `form`, or null.
    static QWidget* BuddyForKey(const QWidget& form, const QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    std::function<QWidget*()> m_visibleForm;
};

} // namespace pelk
