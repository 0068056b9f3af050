#pragma once

// The main window's keys before its focused control sees them, in this order of precedence:
//  1. A key pressed while another window is active (a modal dialog, an open menu) is left alone.
//  2. A key of the accelerator table runs its command through `execute` and goes no further, also when the
//     command then does nothing. Digits of the keypad are other keys than the main keyboard's.
//  3. Alt with the access key of a label of the visible form moves the focus to the control that the label
//     stands for, as in a dialog: Alt+F reaches the field that "&file to be divided" labels, although the
//     File menu is Alt+F too.
//  4. F10 alone opens the menu bar through `openMenuBar`, as the platform's own key for it does.
//  5. Every other key goes on: to the menu bar's access keys, then to the focused control, where Enter and
//     Space click a focused push button.

#include <functional>

#include <QObject>

class QKeyEvent;
class QWidget;

namespace pelk {

class KeyFilter : public QObject {
    Q_OBJECT
public:
    KeyFilter(QWidget* window, std::function<void(int commandId)> execute, std::function<QWidget*()> visibleForm,
              std::function<void()> openMenuBar);

    // The command of `event`'s key in the accelerator table, or 0.
    static int CommandForKey(const QKeyEvent& event);
    // The control that the label with `event`'s access key stands for in `form`, or null.
    static QWidget* BuddyForKey(const QWidget& form, const QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    std::function<void(int)> m_execute;
    std::function<QWidget*()> m_visibleForm;
    std::function<void()> m_openMenuBar;
};

} // namespace pelk
