#pragma once

// Turns a dialog template into widgets: one child per control, named after its id, placed in pixels computed
// from the template font's dialog base units, in the template's tab order.

#include <QFont>
#include <QRect>
#include <QWidget>

class QDialog;

#include "res/dialog_templates.h"

namespace pelk {

struct DialogUnits {
    int baseX = 0; // (width of "A".."Z" "a".."z" / 26 + 1) / 2
    int baseY = 0; // the font's line height

    static DialogUnits ForFont(const QFont& font);
    QRect toPixels(const res::Rect& dlu) const;
    QSize toPixels(const res::Size& dlu) const;
    QRect toPixels(const QRect& dlu) const;
    QSize toPixels(const QSize& dlu) const;
};

// The template's font; registers the substitutes that make the Japanese font name resolve.
QFont DialogFont(const res::DialogTemplate& dialogTemplate);

// Creates the controls of `dialogTemplate` as children of `dialog` and gives `dialog` the template's font.
// Returns the units the positions were converted with.
DialogUnits BuildDialog(const res::DialogTemplate& dialogTemplate, QWidget* dialog);

// Makes `dialog` the modal dialog of template `templateId` in the current language: caption, close box and
// no sizing, the template's controls at their places, the template's size.
void BuildModalDialog(int templateId, const QString& objectName, QDialog* dialog);

// The control with `id` among `dialog`'s children, or null.
QWidget* FindControl(const QWidget* dialog, int id);

template <class T> T* Control(const QWidget* dialog, int id)
{
    return qobject_cast<T*>(FindControl(dialog, id));
}

} // namespace pelk
