#pragma once

// A form made from a dialog template that fills the main window's client area. It is a command target (the
// frame offers commands to the visible form first) and may be attached to the document.

#include <QWidget>

#include "dialog_builder.h"
#include "shell/command_target.h"

namespace pelk {

class CPELKDoc;

class CFormView : public QWidget, public CommandTarget {
    Q_OBJECT
public:
    CFormView(int templateId, QWidget* parent);

    // The template's size in pixels.
    QSize sizeHint() const override { return m_templateSize; }
    QSize minimumSizeHint() const override { return {0, 0}; }

    // Called at start-up and each time the document is renewed. The base copies the members into the
    // controls.
    virtual void OnInitialUpdate();

    // The document this form is attached to, or null.
    CPELKDoc* GetDocument() const { return m_pDocument; }
    void SetDocument(CPELKDoc* document) { m_pDocument = document; }

    const DialogUnits& units() const { return m_units; }

protected:
    // Copies controls to members (`saveAndValidate`) or members to controls.
    virtual void DoDataExchange(bool saveAndValidate) = 0;
    void UpdateData(bool saveAndValidate) { DoDataExchange(saveAndValidate); }

    // Lays the main window out again and fits it around this form.
    void ResizeParentToFit();

private:
    DialogUnits m_units;
    QSize m_templateSize;
    CPELKDoc* m_pDocument = nullptr;
};

} // namespace pelk
