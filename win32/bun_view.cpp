/*
 * Connects the division form's controls to m_form. A new path goes into the model and the base
 * name comes back for display; a chosen size goes to the model at once, while the batch check box
 * is read when a run is asked for. Before the run the view looks for another file's set, asks
 * whether to replace it, and then hands the model's job to startRun().
 */
#include "bun_view.h"

#include <optional>
#include <utility>

#include "engine/divide/division.h"
#include "engine/messages/display_text.h"
#include "res/resource_ids.h"
#include "win32/resources.h"
#include "win32/wide.h"

namespace pelk::win32 {
namespace {

bool AskToReplace(HWND owner, const OtherFilesSet& other)
{
    std::wstring question = LoadText(res::IDS_REPLACEOTHERSET);
    // Both markers are two characters long, which is the 2 that replace() takes out; a text
    // without a marker stays as it is.
    for (const auto& [marker, value] : {std::pair{L"%1", other.setFile}, std::pair{L"%2", other.sourceName}})
        if (const std::size_t at = question.find(marker); at != std::wstring::npos)
            question.replace(at, 2, Widen(EscapedForDisplay(value)));
    return MessageBoxW(owner, question.c_str(), LoadText(res::IDS_APP_TITLE).c_str(),
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

} // namespace

CBUNView::CBUNView(model::DivisionForm& form, HWND frame)
    // Shown as "*.*", the pattern matches every name, also one without a dot.
    : CRunFormView(res::IDD_BUN_FORM, res::IDC_BUN_FILE, {{L"*.*", L"*.*"}}, frame)
    , m_form(form)
{
}

void CBUNView::OnInitialUpdate()
{
    CRunFormView::OnInitialUpdate();
    m_form.initialUpdate();
    CheckDlgButton(hwnd(), res::IDC_MAKEBATCH, m_form.makeBatch() ? BST_CHECKED : BST_UNCHECKED);
    showSizeList();
}

void CBUNView::showSizeList()
{
    HWND list = item(res::IDC_SIZE);
    SendMessageW(list, CB_RESETCONTENT, 0, 0);
    // The items keep the model's order, because selectedSize() and chooseSize() both speak in list
    // indexes.
    for (const std::string& size : m_form.sizeItems())
        SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(size).c_str()));
    // Selecting sends no selection notification: SIZE stays as stored.
    SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(m_form.selectedSize()), 0);
}

bool CBUNView::OnControl(int id, int code)
{
    if (id == res::IDC_SIZE && code == CBN_SELENDOK) {
        m_form.chooseSize(static_cast<int>(SendMessageW(item(res::IDC_SIZE), CB_GETCURSEL, 0, 0)));
        return true;
    }
    return CRunFormView::OnControl(id, code);
}

void CBUNView::OnChangeFile(const std::string& path)
{
    m_form.setSourcePath(path);
    setText(res::IDC_OUTNAME, m_form.baseName());
}

void CBUNView::OnExecute()
{
    if (isRunning())
        return;
    // OnControl() does not handle the check box, so its state is taken here, before the request
    // and the job are made.
    m_form.setMakeBatch(IsDlgButtonChecked(hwnd(), res::IDC_MAKEBATCH) == BST_CHECKED);
    const std::optional<OtherFilesSet> other = FindOtherFilesSet(m_form.request());
    if (other && !AskToReplace(hwnd(), *other))
        return;
    // True means that another file's set was found and the user agreed to replace it.
    startRun(m_form.executeJob(other.has_value()));
}

} // namespace pelk::win32
