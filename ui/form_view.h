#pragma once

// A form made from a dialog template that fills the main window's client area.

#include <QWidget>

#include "ui/dialog_builder.h"

namespace pelk {

class CFormView : public QWidget {
    Q_OBJECT
public:
    CFormView(int templateId, QWidget* parent);

    // The template's size in pixels.
    QSize sizeHint() const override { return m_templateSize; }
    QSize minimumSizeHint() const override { return m_templateSize; }

    // Called at start-up and each time the document is renewed. The base copies the members into the
    // controls.
    virtual void OnInitialUpdate();

protected:
    // Copies controls to members (`saveAndValidate`) or members to controls; a form without members that
    // its controls show keeps the base's, which does nothing.
    virtual void DoDataExchange(bool saveAndValidate);
    void UpdateData(bool saveAndValidate) { DoDataExchange(saveAndValidate); }

    // Lays the main window out again and fits it around this form.
    void ResizeParentToFit();

private:
    QSize m_templateSize;
};

} // namespace pelk
