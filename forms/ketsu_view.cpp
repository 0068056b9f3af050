/*
 * Connects the recombination form's controls to a model::JoinForm. A new info file path goes to
 * the model, and the target name it then gives is shown in the output field. Execute, verify and
 * repair each run a job the model makes; the last two then open a modal dialog on the lines of
 * that run.
 */
#include "ketsu_view.h"

#include <QStringList>

#include "forms/details_dlg.h"
#include "res/resource_ids.h"

namespace pelk {
namespace {

QString BrowseFilterText()
{
    QStringList filters;
    for (const model::JoinForm::BrowseFilter& filter : model::JoinForm::BrowseFilters()) {
        QStringList patterns;
        for (const std::string& pattern : filter.patterns)
            patterns << QString::fromStdString(pattern);
        filters << QString::fromStdString(filter.name) + QStringLiteral(" (") + patterns.join(u' ') + u')';
    }
    return filters.join(QStringLiteral(";;"));
}

} // namespace

CKETSUView::CKETSUView(QWidget* parent) : CKETSUView(std::make_unique<model::JoinForm>(), nullptr, parent) {}

CKETSUView::CKETSUView(model::JoinForm& form, QWidget* parent) : CKETSUView(nullptr, &form, parent) {}

// m_form may refer into m_ownForm, which therefore has to be declared first.
CKETSUView::CKETSUView(std::unique_ptr<model::JoinForm> ownForm, model::JoinForm* form, QWidget* parent)
    : CRunFormView(res::IDD_KETSU_FORM, res::IDC_KETSU_FILE, BrowseFilterText(), parent)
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

void CKETSUView::OnVerify()
{
    runAndShow(m_form.verifyJob());
    // The lines are read only after runAndShow() has returned.
    CDetailsDlg(m_form.runLines(), window()).exec();
}

void CKETSUView::OnRepair()
{
    runAndShow(m_form.repairJob());
    CDetailsDlg(m_form.runLines(), window()).exec();
}

void CKETSUView::OnExecute()
{
    runAndShow(m_form.executeJob());
}

} // namespace pelk
