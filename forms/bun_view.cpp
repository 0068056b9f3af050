#include "bun_view.h"

#include <QCheckBox>
#include <QComboBox>

#include "engine/divide/division.h"
#include "engine/set/size_words.h"
#include "engine/set/split_path.h"
#include "forms/field_text.h"
#include "res/resource_ids.h"
#include "res/strings.h"
#include "ui/settings_store.h"

namespace pelk {
namespace {

constexpr int kUserSizeIndex = static_cast<int>(kWindowListSizeCount);
constexpr qsizetype kMaxBaseNameBytes = 254;

} // namespace

CBUNView::CBUNView(QWidget* parent)
    // Shown as "*.*", the pattern matches every name, also one without a dot.
    : CRunFormView(res::IDD_BUN_FORM, res::IDC_BUN_FILE, QStringLiteral("*.* (*)"), parent)
    , m_comboSize(Control<QComboBox>(this, res::IDC_SIZE))
    , m_checkMakeBatch(Control<QCheckBox>(this, res::IDC_MAKEBATCH))
{
    m_comboSize->addItems(res::InitialSizeItems());
    connect(m_editFile, &CDropEdit::changed, this, &CBUNView::OnChangeBunFile);
    connect(m_comboSize, &QComboBox::activated, this, &CBUNView::OnSelEndOkSize);
}

std::uint32_t CBUNView::pieceSizeForIndex(int index)
{
    if (index >= 0 && index < kUserSizeIndex)
        return WindowListSize(static_cast<std::size_t>(index));
    if (index == kUserSizeIndex)
        return settings::ReadUInt(settings::kUserSize, settings::kDefaultUserSize);
    // Only a stored SIZE outside the list leaves it without a selection: divide as SIZE's default would.
    return WindowListSize(static_cast<std::size_t>(settings::kDefaultSize));
}

void CBUNView::DoDataExchange(bool saveAndValidate)
{
    if (saveAndValidate)
        m_bMakeBatch = m_checkMakeBatch->isChecked();
    else
        m_checkMakeBatch->setChecked(m_bMakeBatch);
}

void CBUNView::OnInitialUpdate()
{
    CRunFormView::OnInitialUpdate();
    ResizeParentToFit();
    setUserSizeItem(settings::ReadUInt(settings::kUserSize, settings::kDefaultUserSize));
    const int index = settings::ReadInt(settings::kSize, settings::kDefaultSize);
    m_comboSize->setCurrentIndex(index >= 0 && index < m_comboSize->count() ? index : -1);
}

void CBUNView::setUserSizeItem(std::uint32_t userSize)
{
    while (m_comboSize->count() > kUserSizeIndex)
        m_comboSize->removeItem(m_comboSize->count() - 1);
    m_comboSize->addItem(QString::number(userSize));
}

void CBUNView::OnChangeBunFile()
{
    const QByteArray path = m_editFile->Path();
    const PathParts parts = SplitPath(std::string_view(path.constData(), static_cast<std::size_t>(path.size())));
    m_editOutName->SetPath(QByteArray::fromStdString(parts.name));
}

void CBUNView::OnSelEndOkSize(int index)
{
    settings::WriteInt(settings::kSize, index);
}

std::string CBUNView::baseNameForDivision() const
{
    return LimitBytes(m_editOutName->Path(), kMaxBaseNameBytes).toStdString();
}

void CBUNView::OnExecute()
{
    UpdateData(true);
    const std::uint32_t pieceSize = pieceSizeForIndex(m_comboSize->currentIndex());
    runAndShow([source = m_editFile->Path().toStdString(), baseName = baseNameForDivision(), pieceSize,
                makeBatch = m_bMakeBatch](const DisplaySinks& sinks) {
        Divide(source, baseName, pieceSize, makeBatch, sinks);
    });
}

} // namespace pelk
