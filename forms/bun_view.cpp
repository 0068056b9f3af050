/*
 * Connects the division form's controls to a model::DivisionForm, which holds the values. A new
 * source path goes to the model, and the base name the model then gives goes into the output
 * field; a choice in the size list goes to the model as its index. In the other direction,
 * showSizeList() brings the list in line with the model. Executing gathers the check box, settles
 * the question of another file's set, and then runs the job.
 */
#include "bun_view.h"

#include <QCheckBox>
#include <QComboBox>

#include "res/resource_ids.h"
#include "ui/message_box.h"
#include "ui/resource_text.h"
#include "ui/settings_store.h"

namespace pelk {

CBUNView::CBUNView(QWidget* parent)
    : CBUNView(std::make_unique<model::DivisionForm>(settings::QtStore()), nullptr, parent)
{
}

CBUNView::CBUNView(model::DivisionForm& form, QWidget* parent) : CBUNView(nullptr, &form, parent) {}

// Both public constructors end here, each with just one of `ownForm` and `form` set. m_form may
// refer to the object m_ownForm holds, so m_ownForm has to stay declared before it: members are
// initialized in the order of their declaration.
CBUNView::CBUNView(std::unique_ptr<model::DivisionForm> ownForm, model::DivisionForm* form, QWidget* parent)
    // Shown as "*.*", the pattern matches every name, also one without a dot.
    : CRunFormView(res::IDD_BUN_FORM, res::IDC_BUN_FILE, QStringLiteral("*.* (*)"), parent)
    , m_ownForm(std::move(ownForm))
    , m_form(form != nullptr ? *form : *m_ownForm)
    , m_comboSize(Control<QComboBox>(this, res::IDC_SIZE))
    , m_checkMakeBatch(Control<QCheckBox>(this, res::IDC_MAKEBATCH))
{
    showSizeList();
    connect(m_editFile, &CDropEdit::changed, this, &CBUNView::OnChangeBunFile);
    connect(m_comboSize, &QComboBox::activated, this, &CBUNView::OnSelEndOkSize);
}

void CBUNView::DoDataExchange(bool saveAndValidate)
{
    // True carries the check box into the model, false the model's value into the check box.
    if (saveAndValidate)
        m_form.setMakeBatch(m_checkMakeBatch->isChecked());
    else
        m_checkMakeBatch->setChecked(m_form.makeBatch());
}

void CBUNView::OnInitialUpdate()
{
    CRunFormView::OnInitialUpdate();
    ResizeParentToFit();
    m_form.initialUpdate();
    // Shown again because the constructor filled the list before the model's initialUpdate() ran.
    showSizeList();
}

void CBUNView::showSizeList()
{
    // Setting the items and the model's index sends no selection notification (activated), so SIZE stays
    // as stored.
    const std::vector<std::string>& items = m_form.sizeItems();
    // Items already there are renamed in place and only the difference is added or removed: from
    // four items to five, four are renamed and one added; from four to three, three are renamed
    // and the last is removed below.
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        const QString text = QString::fromStdString(items[static_cast<std::size_t>(i)]);
        if (i < m_comboSize->count())
            m_comboSize->setItemText(i, text);
        else
            m_comboSize->addItem(text);
    }
    while (m_comboSize->count() > static_cast<int>(items.size()))
        m_comboSize->removeItem(m_comboSize->count() - 1);
    m_comboSize->setCurrentIndex(m_form.selectedSize());
}

void CBUNView::OnChangeBunFile()
{
    m_form.setSourcePath(m_editFile->Path().toStdString());
    m_editOutName->SetPath(QByteArray::fromStdString(m_form.baseName()));
}

void CBUNView::OnSelEndOkSize(int index)
{
    m_form.chooseSize(index);
}

void CBUNView::OnUserSize(std::uint32_t size)
{
    if (m_form.setUserSize(size))
        showSizeList();
}

void CBUNView::OnExecute()
{
    // The check box has no handler of its own, so its state has to be fetched before the request
    // and the job are made from the form.
    UpdateData(true);
    // The set of a file of another name (photo.jpg's where photo.png is divided) goes only when the user says.
    const std::optional<OtherFilesSet> other = FindOtherFilesSet(m_form.request());
    if (other) {
        const QString question =
            ResourceString(res::IDS_REPLACEOTHERSET)
                .arg(QString::fromStdString(other->setFile), QString::fromStdString(other->sourceName));
        if (!MessageBox::Question(this, question))
            return;
    }
    // The argument is true only when another file's set was found and the user agreed, since a
    // refusal has returned above.
    runAndShow(m_form.executeJob(other.has_value()));
}

} // namespace pelk
