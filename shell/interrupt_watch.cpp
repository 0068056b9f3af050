/*
 * Turns a termination signal into an ordinary close of the window on the event loop. A socket
 * notifier wakes the loop, the signal's number is kept for the exit code, and open popups and
 * modal dialogs are closed ahead of the window.
 */
#include "interrupt_watch.h"

#include <QApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>

#include "platform/interruption.h"

namespace pelk {
namespace {

int g_closingSignal = 0;

// Dialogs and menus open over the window go with it: a modal dialog would keep the program running.
void CloseOpenDialogs()
{
    // A popup that is still the active one after close() ends the loop, which would otherwise spin
    // forever.
    for (QWidget* popup = QApplication::activePopupWidget(); popup != nullptr;) {
        popup->close();
        QWidget* next = QApplication::activePopupWidget();
        popup = next != popup ? next : nullptr;
    }
    for (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr;) {
        modal->close();
        QWidget* next = QApplication::activeModalWidget();
        modal = next != modal ? next : nullptr;
    }
}

} // namespace

void CloseOnInterrupt(QWidget& window)
{
    platform::InstallInterruptHandlers();
    const int notifier = platform::InterruptNotifier();
    if (notifier < 0)
        return;
    auto* watch = new QSocketNotifier(notifier, QSocketNotifier::Read, &window);
    QObject::connect(watch, &QSocketNotifier::activated, &window, [&window, watch] {
        // One activation is enough; a descriptor that stayed readable would trigger the notifier
        // again.
        watch->setEnabled(false);
        g_closingSignal = platform::InterruptingSignal();
        CloseOpenDialogs();
        window.close();
    });
}

int ExitCodeAfterInterrupt(int loopCode)
{
    // SIGTERM, number 15, gives 143.
    return g_closingSignal != 0 ? 128 + g_closingSignal : loopCode;
}

} // namespace pelk
