#include "form_view.h"

#include <QLayout>
#include <QMainWindow>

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
    auto* frame = qobject_cast<QMainWindow*>(window());
    if (frame == nullptr || frame->centralWidget() == nullptr)
        return;
    if (QLayout* layout = frame->layout()) {
        layout->invalidate();
        layout->activate();
    }
    // The user cannot resize the window. It starts as large as the form needs, as a window created at the
    // system's default size and shrunk to the form is. Later, where the client area is larger than the form
    // the window shrinks to it; it never grows, so a form that no longer fits (the status bar shown again
    // after New) scrolls.
    if (!frame->isVisible()) {
        frame->setFixedSize(frame->sizeHint());
        return;
    }
    const QSize client = frame->centralWidget()->size();
    const QSize excess = (client - m_templateSize).expandedTo(QSize(0, 0));
    frame->setFixedSize(frame->size() - excess);
}

} // namespace pelk
