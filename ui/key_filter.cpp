/*
 * Watches the whole application's events from one filter and acts on keys bound for the main
 * window before the focused control gets them. eventFilter() drops what belongs elsewhere, then
 * tries F10, the accelerator table and the labels' access keys in turn. Qt announces a key as
 * ShortcutOverride before it sends the KeyPress, so a key is claimed at the first and acted on at
 * the second.
 */
#include "key_filter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>

#include "res/menus.h"
#include "ui/resource_text.h"

namespace pelk {

KeyFilter::KeyFilter(QWidget* window, std::function<void(int)> execute, std::function<QWidget*()> visibleForm,
                     std::function<void()> openMenuBar)
    : QObject(window)
    , m_window(window)
    , m_execute(std::move(execute))
    , m_visibleForm(std::move(visibleForm))
    , m_openMenuBar(std::move(openMenuBar))
{
    // Installed on the application because a filter on the window itself would not see keys sent
    // to its child controls.
    qApp->installEventFilter(this);
}

int KeyFilter::CommandForKey(const QKeyEvent& event)
{
    // Qt gives keypad digits the main row's key codes; only the keypad flag tells them apart, and
    // the mask below drops it.
    const bool keypadDigit =
        (event.modifiers() & Qt::KeypadModifier) && event.key() >= Qt::Key_0 && event.key() <= Qt::Key_9;
    if (keypadDigit)
        return 0;
    // With the keypad flag masked off, the keypad's Insert and Delete still match their
    // accelerators.
    constexpr auto kModifiers = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    const QKeyCombination pressed(event.modifiers() & kModifiers, Qt::Key(event.key()));
    for (const res::Accelerator& accelerator : res::Accelerators()) {
        if (QtKeys(accelerator) == pressed)
            return accelerator.commandId;
    }
    return 0;
}

QWidget* KeyFilter::BuddyForKey(const QWidget& form, const QKeyEvent& event)
{
    if (event.modifiers() != Qt::AltModifier)
        return nullptr;
    const QKeySequence pressed(QKeyCombination(Qt::AltModifier, Qt::Key(event.key())));
    const auto labels = form.findChildren<QLabel*>();
    for (QLabel* label : labels) {
        QWidget* buddy = label->buddy();
        // A label whose buddy is hidden or disabled is passed over, so a later label with the same
        // access key can still match.
        if (buddy != nullptr && buddy->isEnabled() && buddy->isVisible() &&
            QKeySequence::mnemonic(label->text()) == pressed)
            return buddy;
    }
    return nullptr;
}

bool KeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Qt also sends keys to the native window object, which is no QWidget; the cast skips that
    // round.
    if (widget == nullptr || widget->window() != m_window)
        return false;
    const QWidget* modal = QApplication::activeModalWidget();
    if ((modal != nullptr && modal != m_window) || QApplication::activePopupWidget() != nullptr)
        return false;

    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::NoModifier) {
        key->accept();
        if (type == QEvent::KeyPress)
            m_openMenuBar();
        return true;
    }
    const int command = CommandForKey(*key);
    QWidget* buddy = nullptr;
    if (command == 0) {
        const QWidget* form = m_visibleForm();
        buddy = form != nullptr ? BuddyForKey(*form, *key) : nullptr;
        if (buddy == nullptr)
            return false;
    }
    if (type == QEvent::ShortcutOverride) {
        // Claim the key so that no shortcut (the menu bar's included) takes it; the key press follows.
        key->accept();
        return true;
    }
    // With no command, buddy is not null here, as the early return above took that case.
    if (command != 0)
        m_execute(command);
    else
        buddy->setFocus(Qt::ShortcutFocusReason);
    return true;
}

} // namespace pelk
