#include "bun_view.h"

#include <string>

#include "engine/divide/division.h"
#include "engine/set/size_words.h"
#include "engine/set/split_path.h"
#include "res/resource_ids.h"
#include "win32/field_text.h"
#include "win32/settings.h"
#include "win32/wide.h"

namespace pelk::win32 {
namespace {

constexpr int kUserSizeIndex = static_cast<int>(kWindowListSizeCount);
constexpr std::size_t kMaxBaseNameBytes = 254;

// The piece size that the list item `index` stands for; USERSIZE is read from the settings now.
std::uint32_t PieceSizeForIndex(int index)
{
    if (index >= 0 && index < kUserSizeIndex)
        return WindowListSize(static_cast<std::size_t>(index));
    if (index == kUserSizeIndex)
        return settings::ReadUInt(settings::kUserSize, settings::kDefaultUserSize);
    // Only a stored SIZE outside the list leaves it without a selection: divide as SIZE's default would.
    return WindowListSize(static_cast<std::size_t>(settings::kDefaultSize));
}

} // namespace

CBUNView::CBUNView(HWND frame)
    : CRunFormView(res::IDD_BUN_FORM, res::IDC_BUN_FILE, L"*.*", frame)
{
    for (const std::wstring& size : InitialSizeItems())
        SendMessageW(item(res::IDC_SIZE), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(size.c_str()));
}

void CBUNView::OnInitialUpdate()
{
    CRunFormView::OnInitialUpdate();
    CheckDlgButton(hwnd(), res::IDC_MAKEBATCH, m_bMakeBatch ? BST_CHECKED : BST_UNCHECKED);
    setUserSizeItem(settings::ReadUInt(settings::kUserSize, settings::kDefaultUserSize));
    const int index = settings::ReadInt(settings::kSize, settings::kDefaultSize);
    SendMessageW(item(res::IDC_SIZE), CB_SETCURSEL, index >= 0 && index <= kUserSizeIndex ? index : -1, 0);
}

void CBUNView::setUserSizeItem(std::uint32_t userSize)
{
    HWND list = item(res::IDC_SIZE);
    const LRESULT selected = SendMessageW(list, CB_GETCURSEL, 0, 0);
    while (SendMessageW(list, CB_GETCOUNT, 0, 0) > kUserSizeIndex)
        SendMessageW(list, CB_DELETESTRING, kUserSizeIndex, 0);
    const std::wstring text = std::to_wstring(userSize);
    SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // Selecting again sends no selection notification, so SIZE stays as stored.
    SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

bool CBUNView::OnControl(int id, int code)
{
    if (id == res::IDC_SIZE && code == CBN_SELENDOK) {
        settings::WriteInt(settings::kSize, static_cast<int>(SendMessageW(item(res::IDC_SIZE), CB_GETCURSEL, 0, 0)));
        return true;
    }
    return CRunFormView::OnControl(id, code);
}

void CBUNView::OnChangeFile()
{
    setText(res::IDC_OUTNAME, Widen(SplitPath(textUtf8(res::IDC_BUN_FILE)).name));
}

BackgroundRun::Job CBUNView::executeJob()
{
    m_bMakeBatch = IsDlgButtonChecked(hwnd(), res::IDC_MAKEBATCH) == BST_CHECKED;
    const int index = static_cast<int>(SendMessageW(item(res::IDC_SIZE), CB_GETCURSEL, 0, 0));
    return [source = textUtf8(res::IDC_BUN_FILE), baseName = LimitBytes(textUtf8(res::IDC_OUTNAME), kMaxBaseNameBytes),
            pieceSize = PieceSizeForIndex(index), makeBatch = m_bMakeBatch](const DisplaySinks& sinks) {
        Divide(source, baseName, pieceSize, makeBatch, sinks);
    };
}

} // namespace pelk::win32
