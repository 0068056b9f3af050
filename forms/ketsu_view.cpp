#include "ketsu_view.h"

#include "res/resource_ids.h"

namespace pelk {

CKETSUView::CKETSUView(QWidget* parent) : CKETSUView(std::make_unique<model::JoinForm>(), nullptr, parent) {}

CKETSUView::CKETSUView(model::JoinForm& form, QWidget* parent) : CKETSUView(nullptr, &form, parent) {}

CKETSUView::CKETSUView(std::unique_ptr<model::JoinForm> ownForm, model::JoinForm* form, QWidget* parent)
    // The filter reads "*.PLK" but, as on a file system that ignores case, also lists report.plk and .Plk.
    : CRunFormView(res::IDD_KETSU_FORM, res::IDC_KETSU_FILE, QStringLiteral("*.PLK (*.[pP][lL][kK])"), parent)
    , m_ownForm(std::move(ownForm))
    , m_form(form != nullptr ? *form : *m_ownForm)
{
    setObjectName(QStringLiteral("CKETSUView"));
    connect(m_editFile, &CDropEdit::changed, this, &CKETSUView::OnChangeKetsuFile);
}

void CKETSUView::OnChangeKetsuFile()
{
    const bool emptied = m_form.setInfoPath(m_editFile->Path().toStdString());
    m_editOutName->SetPath(QByteArray::fromStdString(m_form.shownTargetName()));
    // Emptying the field runs this handler once more, which finds the field empty and stops.
    if (emptied)
        m_editFile->SetPath({});
}

void CKETSUView::OnExecute()
{
    runAndShow(m_form.executeJob());
}

} // namespace pelk
