/*
 * Filters the whole application's events and turns accelerator keys meant for one window into
 * calls of m_execute. Qt offers a key first as a ShortcutOverride and then as a KeyPress; both
 * pass the same checks and table lookup, but only the second runs the command.
 */
#include "accelerator_translator.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "res/menus.h"

namespace pelk {

AcceleratorTranslator::AcceleratorTranslator(QWidget* window, std::function<void(int)> execute)
    : QObject(window)
    , m_window(window)
    , m_execute(std::move(execute))
{
    qApp->installEventFilter(this);
}

int AcceleratorTranslator::CommandForKey(const QKeyEvent& event)
{
    // The mask drops flags such as the keypad's, which would otherwise keep a key from equalling
    // its table entry.
    constexpr auto kModifiers = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    const QKeyCombination pressed(event.modifiers() & kModifiers, Qt::Key(event.key()));
    for (const res::Accelerator& accelerator : res::Accelerators()) {
        if (accelerator.key == pressed)
            return accelerator.commandId;
    }
    return 0;
}

bool AcceleratorTranslator::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return false;
    // Receivers that are not widgets are passed over, such as the native window object that Qt
    // hands the key to before the focused widget.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->window() != m_window)
        return false;
    const QWidget* modal = QApplication::activeModalWidget();
    if ((modal != nullptr && modal != m_window) || QApplication::activePopupWidget() != nullptr)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const int command = CommandForKey(*key);
    if (command == 0)
        return false;
    if (type == QEvent::ShortcutOverride) {
        // Claim the key so no shortcut takes it; the key press that follows is translated below.
        key->accept();
        return true;
    }
    m_execute(command);
    return true;
}

} // namespace pelk
