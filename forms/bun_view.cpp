#include "bun_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "engine/division.h"
#include "engine/split_path.h"
#include "forms/browse_field.h"
#include "forms/field_text.h"
#include "forms/run_display.h"
#include "res/resource_ids.h"
#include "res/strings.h"
#include "shell/settings_store.h"

namespace pelk {
namespace {

constexpr std::uint32_t kFixedSizes[] = {1440000, 1250000, 720000};
constexpr int kUserSizeIndex = 3;
constexpr qsizetype kMaxBaseNameBytes = 254;

} // namespace

CBUNView::CBUNView(QWidget* parent)
    : CFormView(res::IDD_BUN_FORM, parent)
    , m_editBunFile(Control<CDropEdit>(this, res::IDC_BUN_FILE))
    , m_comboSize(Control<QComboBox>(this, res::IDC_SIZE))
    , m_editOutName(Control<CPathEdit>(this, res::IDC_OUTNAME))
    , m_progressTotal(Control<QProgressBar>(this, res::IDC_PROGRESS_TOTAL))
    , m_progressPiece(Control<QProgressBar>(this, res::IDC_PROGRESS_PIECE))
    , m_checkMakeBatch(Control<QCheckBox>(this, res::IDC_MAKEBATCH))
    , m_labelStatus(Control<QLabel>(this, res::IDC_STATUS))
{
    m_comboSize->addItems(res::InitialSizeItems());

    connect(m_editBunFile, &CDropEdit::changed, this, &CBUNView::OnChangeBunFile);
    connect(Control<QPushButton>(this, res::IDC_REF), &QPushButton::clicked, this, &CBUNView::OnRef);
    connect(Control<QPushButton>(this, res::IDC_EXECUTE), &QPushButton::clicked, this, &CBUNView::OnExecute);
    connect(m_comboSize, &QComboBox::activated, this, &CBUNView::OnSelEndOkSize);
    MapCommand(res::ID_FILE_OPEN, [this] { OnFileOpen(); });
}

std::uint32_t CBUNView::PieceSizeForIndex(int index)
{
    if (index >= 0 && index < kUserSizeIndex)
        return kFixedSizes[index];
    if (index == kUserSizeIndex)
        return settings::ReadUInt(settings::kUserSize, settings::kDefaultUserSize);
    // Only a stored SIZE outside the list leaves it without a selection: divide as SIZE's default would.
    return kFixedSizes[settings::kDefaultSize];
}

void CBUNView::DoDataExchange(bool saveAndValidate)
{
    if (saveAndValidate) {
        m_bMakeBatch = m_checkMakeBatch->isChecked();
        m_strStatus = m_labelStatus->text();
        return;
    }
    m_checkMakeBatch->setChecked(m_bMakeBatch);
    if (m_labelStatus->text() != m_strStatus)
        m_labelStatus->setText(m_strStatus); // painted by the run's display, at once or at the next frame
}

void CBUNView::OnInitialUpdate()
{
    CFormView::OnInitialUpdate();
    ResizeParentToFit();
    SetUserSizeItem(settings::ReadUInt(settings::kUserSize, settings::kDefaultUserSize));
    const int index = settings::ReadInt(settings::kSize, settings::kDefaultSize);
    m_comboSize->setCurrentIndex(index >= 0 && index < m_comboSize->count() ? index : -1);
}

void CBUNView::SetUserSizeItem(std::uint32_t userSize)
{
    while (m_comboSize->count() > kUserSizeIndex)
        m_comboSize->removeItem(m_comboSize->count() - 1);
    m_comboSize->addItem(QString::number(userSize));
}

void CBUNView::OnChangeBunFile()
{
    const QByteArray path = m_editBunFile->Path();
    const PathParts parts = SplitPath(std::string_view(path.constData(), static_cast<std::size_t>(path.size())));
    m_editOutName->SetPath(QByteArray::fromStdString(parts.name));
}

void CBUNView::OnRef()
{
    // Shown as "*.*", the pattern matches every name, also one without a dot.
    BrowseIntoField(this, QStringLiteral("*.* (*)"), *m_editBunFile);
}

void CBUNView::OnFileOpen()
{
    // The browse dialog opens once the menu command has finished.
    QMetaObject::invokeMethod(this, &CBUNView::OnRef, Qt::QueuedConnection);
}

void CBUNView::OnSelEndOkSize(int index)
{
    settings::WriteInt(settings::kSize, index);
}

std::string CBUNView::BaseNameForDivision() const
{
    return LimitBytes(m_editOutName->Path(), kMaxBaseNameBytes).toStdString();
}

void CBUNView::OnExecute()
{
    UpdateData(true);
    const std::uint32_t pieceSize = PieceSizeForIndex(m_comboSize->currentIndex());
    const QByteArray source = m_editBunFile->Path();

    RunDisplay display([this](const std::string& text) { ShowStatus(text); }, *m_labelStatus, *m_progressTotal,
                       *m_progressPiece);
    Divide(source.toStdString(), BaseNameForDivision(), pieceSize, m_bMakeBatch, display.sinks());
}

void CBUNView::ShowStatus(const std::string& text)
{
    m_strStatus = QString::fromStdString(text);
    UpdateData(false);
}

} // namespace pelk
