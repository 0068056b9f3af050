#pragma once

// Translates the accelerator table's keys for one window before its focused control sees them: a matching
// key runs its command through `execute` and goes no further, also when the command does nothing. Keys
// pressed in another window (a modal dialog, a popup menu) are left alone.

#include <functional>

#include <QObject>

class QKeyEvent;
class QWidget;

namespace pelk {

class AcceleratorTranslator : public QObject {
    Q_OBJECT
public:
    AcceleratorTranslator(QWidget* window, std::function<void(int commandId)> execute);

    // The command of `event`'s key, or 0 when no accelerator matches.
    static int CommandForKey(const QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    std::function<void(int)> m_execute;
};

} // namespace pelk
