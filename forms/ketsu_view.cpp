#include "ketsu_view.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "engine/recombination.h"
#include "engine/split_path.h"
#include "engine/split_set_files.h"
#include "forms/browse_field.h"
#include "forms/field_text.h"
#include "forms/run_display.h"
#include "res/resource_ids.h"

namespace pelk {
namespace {

constexpr qsizetype kMaxTargetNameBytes = 254;

// The filter reads "*.PLK" but, as on a file system that ignores case, also lists report.plk and .Plk.
const char* const kInfoFileFilter = "*.PLK (*.[pP][lL][kK])";

} // namespace

CKETSUView::CKETSUView(QWidget* parent)
    : CFormView(res::IDD_KETSU_FORM, parent)
    , m_editOutName(Control<CPathEdit>(this, res::IDC_OUTNAME))
    , m_editKetsuFile(Control<CDropEdit>(this, res::IDC_KETSU_FILE))
    , m_progressPiece(Control<QProgressBar>(this, res::IDC_PROGRESS_PIECE))
    , m_progressTotal(Control<QProgressBar>(this, res::IDC_PROGRESS_TOTAL))
    , m_labelStatus(Control<QLabel>(this, res::IDC_STATUS))
{
    setObjectName(QStringLiteral("CKETSUView"));
    connect(m_editKetsuFile, &CDropEdit::changed, this, &CKETSUView::OnChangeKetsuFile);
    connect(Control<QPushButton>(this, res::IDC_REF), &QPushButton::clicked, this, &CKETSUView::OnRef);
    connect(Control<QPushButton>(this, res::IDC_EXECUTE), &QPushButton::clicked, this, &CKETSUView::OnExecute);
    MapCommand(res::ID_FILE_OPEN, [this] { OnFileOpen(); });
}

void CKETSUView::DoDataExchange(bool saveAndValidate)
{
    // The form only ever shows its members; nothing is read back from the controls.
    if (saveAndValidate)
        return;
    if (m_labelStatus->text() != m_strStatus)
        m_labelStatus->setText(m_strStatus); // painted by the run's display, at once or at the next frame
}

void CKETSUView::OnChangeKetsuFile()
{
    const QByteArray path = m_editKetsuFile->Path();
    if (!HasInfoFileExtension(std::string_view(path.constData(), static_cast<std::size_t>(path.size())))) {
        m_editOutName->SetPath({});
        // Emptying the field runs this handler once more, which finds the field empty and stops.
        if (!path.isEmpty())
            m_editKetsuFile->SetPath({});
        return;
    }
    const InfoFileContent info = ReadInfoFile(path.toStdString());
    if (info.result != InfoFileContent::Result::Read)
        return; // an info file that cannot be opened changes nothing
    // A file that ends before a line yields an empty name or a count of 0; they are shown as read, so a
    // recombination reports what is missing instead of using the values of an earlier file.
    m_editOutName->SetPath(QByteArray::fromStdString(info.sourceName));
    m_nPieceCount = info.pieceCount;
}

void CKETSUView::OnRef()
{
    // The pieces and the rebuilt file are then found and made in the info file's folder.
    BrowseIntoField(this, QString::fromLatin1(kInfoFileFilter), *m_editKetsuFile);
}

void CKETSUView::OnFileOpen()
{
    // The browse dialog opens once the menu command has finished.
    QMetaObject::invokeMethod(this, &CKETSUView::OnRef, Qt::QueuedConnection);
}

void CKETSUView::OnExecute()
{
    const QByteArray infoPath = m_editKetsuFile->Path();
    const QByteArray targetName = LimitBytes(m_editOutName->Path(), kMaxTargetNameBytes);

    RunDisplay display([this](const std::string& text) { ShowStatus(text); }, *m_labelStatus, *m_progressTotal,
                       *m_progressPiece);
    Recombine(infoPath.toStdString(), targetName.toStdString(), m_nPieceCount, display.sinks());
}

void CKETSUView::ShowStatus(const std::string& text)
{
    m_strStatus = QString::fromStdString(text);
    UpdateData(false);
}

} // namespace pelk
