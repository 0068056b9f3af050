#include "ketsu_view.h"

#include "engine/join/recombination.h"
#include "engine/set/split_path.h"
#include "engine/set/split_set_files.h"
#include "res/resource_ids.h"
#include "win32/field_text.h"
#include "win32/wide.h"

namespace pelk::win32 {
namespace {

constexpr std::size_t kMaxTargetNameBytes = 254;

} // namespace

CKETSUView::CKETSUView(HWND frame)
    : CRunFormView(res::IDD_KETSU_FORM, res::IDC_KETSU_FILE, L"*.PLK", frame)
{
}

void CKETSUView::OnChangeFile()
{
    const std::string path = textUtf8(res::IDC_KETSU_FILE);
    if (!HasInfoFileExtension(path)) {
        setText(res::IDC_OUTNAME, {});
        // Emptying the field runs this handler once more, which finds the field empty and stops.
        if (!path.empty())
            setText(res::IDC_KETSU_FILE, {});
        return;
    }
    const InfoFileContent info = ReadInfoFile(path);
    if (info.result != InfoFileContent::Result::Read)
        return; // an info file that cannot be opened changes nothing
    setText(res::IDC_OUTNAME, Widen(info.sourceName));
    m_nPieceCount = info.pieceCount;
}

BackgroundRun::Job CKETSUView::executeJob()
{
    return [infoPath = textUtf8(res::IDC_KETSU_FILE),
            targetName = LimitBytes(textUtf8(res::IDC_OUTNAME), kMaxTargetNameBytes),
            pieceCount = m_nPieceCount](const DisplaySinks& sinks) {
        Recombine(infoPath, targetName, pieceCount, sinks);
    };
}

} // namespace pelk::win32
