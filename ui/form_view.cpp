#include "form_view.h"

#include <QLayout>

namespace pelk {

CFormView::CFormView(int templateId, QWidget* parent) : QWidget(parent)
{
    const res::DialogTemplate dialogTemplate = res::LoadDialogTemplate(templateId);
    const DialogUnits units = BuildDialog(dialogTemplate, this);
    m_templateSize = units.toPixels(dialogTemplate.size);
}

void CFormView::OnInitialUpdate()
{
    UpdateData(false);
}

void CFormView::DoDataExchange(bool /*saveAndValidate*/) {}

void CFormView::ResizeParentToFit()
{
    QWidget* frame = window();
    if (frame == this)
        return;
    if (QLayout* layout = frame->layout()) {
        layout->invalidate();
        layout->activate();
    }
    // The window cannot be resized by the user: its size is the form's plus menu and status bar.
    frame->setFixedSize(frame->sizeHint());
}

} // namespace pelk
