#include "interrupt_watch.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include "platform/interruption.h"

namespace pelk {

void QuitOnInterrupt(QCoreApplication& application)
{
    platform::InstallInterruptHandlers();
    const int notifier = platform::InterruptNotifier();
    if (notifier < 0)
        return;
    auto* watch = new QSocketNotifier(notifier, QSocketNotifier::Read, &application);
    QObject::connect(watch, &QSocketNotifier::activated, &application, [&application, watch] {
        watch->setEnabled(false);
        QCoreApplication::exit(128 + platform::InterruptingSignal());
    });
}

} // namespace pelk
