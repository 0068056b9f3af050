#include "ketsu_view.h"

#include "engine/join/recombination.h"
#include "engine/set/split_path.h"
#include "engine/set/split_set_files.h"
#include "forms/field_text.h"
#include "res/resource_ids.h"

namespace pelk {
namespace {

constexpr qsizetype kMaxTargetNameBytes = 254;

} // namespace

CKETSUView::CKETSUView(QWidget* parent)
    // The filter reads "*.PLK" but, as on a file system that ignores case, also lists report.plk and .Plk.
    : CRunFormView(res::IDD_KETSU_FORM, res::IDC_KETSU_FILE, QStringLiteral("*.PLK (*.[pP][lL][kK])"), parent)
{
    setObjectName(QStringLiteral("CKETSUView"));
    connect(m_editFile, &CDropEdit::changed, this, &CKETSUView::OnChangeKetsuFile);
}

void CKETSUView::OnChangeKetsuFile()
{
    const QByteArray path = m_editFile->Path();
    if (!HasInfoFileExtension(std::string_view(path.constData(), static_cast<std::size_t>(path.size())))) {
        m_editOutName->SetPath({});
        // Emptying the field runs this handler once more, which finds the field empty and stops.
        if (!path.isEmpty())
            m_editFile->SetPath({});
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

void CKETSUView::OnExecute()
{
    runAndShow([infoPath = m_editFile->Path().toStdString(),
                targetName = LimitBytes(m_editOutName->Path(), kMaxTargetNameBytes).toStdString(),
                pieceCount = m_nPieceCount](const DisplaySinks& sinks) {
        Recombine(infoPath, targetName, pieceCount, sinks);
    });
}

} // namespace pelk
