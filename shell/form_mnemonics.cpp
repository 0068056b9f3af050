/*
 * Filters the application's key events so that an access key in the visible form moves the focus
 * before the menu bar can react. The form is asked for on each key, so the filter follows a change
 * of form. BuddyForKey picks the control; the ShortcutOverride only claims the key, and the
 * KeyPress after it sets the focus.
 */
#include "form_mnemonics.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>

namespace pelk {

FormMnemonics::FormMnemonics(QWidget* window, std::function<QWidget*()> visibleForm)
    : QObject(window)
    , m_window(window)
    , m_visibleForm(std::move(visibleForm))
{
    qApp->installEventFilter(this);
}

QWidget* FormMnemonics::BuddyForKey(const QWidget& form, const QKeyEvent& event)
{
    // Alt must be the sole modifier, so Alt+Shift+F finds nothing.
    if (event.modifiers() != Qt::AltModifier)
        return nullptr;
    const QKeySequence pressed(QKeyCombination(Qt::AltModifier, Qt::Key(event.key())));
    const auto labels = form.findChildren<QLabel*>();
    for (QLabel* label : labels) {
        QWidget* buddy = label->buddy();
        // A hidden or disabled buddy is skipped and its key stays free for the menu. A label text
        // with "&file" has the mnemonic Alt+F; the first match in child order wins.
        if (buddy != nullptr && buddy->isEnabled() && buddy->isVisible() &&
            QKeySequence::mnemonic(label->text()) == pressed)
            return buddy;
    }
    return nullptr;
}

bool FormMnemonics::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->window() != m_window || QApplication::activePopupWidget() != nullptr)
        return false;
    const QWidget* modal = QApplication::activeModalWidget();
    const QWidget* form = m_visibleForm();
    if ((modal != nullptr && modal != m_window) || form == nullptr)
        return false;
    QWidget* buddy = BuddyForKey(*form, *static_cast<QKeyEvent*>(event));
    if (buddy == nullptr)
        return false;
    if (type == QEvent::ShortcutOverride) {
        event->accept(); // the menu bar's shortcut must not take the key
        return true;
    }
    buddy->setFocus(Qt::ShortcutFocusReason);
    return true;
}

} // namespace pelk
