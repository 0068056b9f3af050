/*
 * Builds the main menu in one of two languages and supplies the one key table that serves both.
 * LoadMainMenu makes a new tree at each call, so after a change of language it has to be called
 * again. Accelerators returns a reference to a single shared table. The two meet only in the
 * command ids.
 */
#include "menus.h"

#include "resource_ids.h"

namespace pelk::res {

std::vector<PopupMenu> LoadMainMenu(Language language)
{
    const bool ja = language == Language::Japanese;
    const auto text = [ja](const char* english, const char* japanese) { return std::string(ja ? japanese : english); };
    // The keys named after a tab are only shown: Ctrl+O works because of its entry in
    // Accelerators, so change both together.
    return {
        PopupMenu{text("&File", "ﾌｧｲﾙ(&F)"),
                  {
                      {ID_FILE_OPEN, text("&Open...\tCtrl+O", "開く(&O)...\tCtrl+O")},
                      {ID_FILE_USERSIZE, text("Voluntary &size", "任意サイズ指定(&S)...")},
                      {ID_FILE_CHECKSUM, text("&Checksum file", "チェックサムファイル作成(&C)")},
                      {ID_FILE_RECOVERY, text("&Recovery files...", "リカバリファイル作成(&R)...")},
                      {0, {}},
                      {ID_FILE_VERIFY, text("&Verify set", "セット検査(&V)")},
                      {ID_FILE_REPAIR, text("Re&pair set", "セット修復(&P)")},
                      {0, {}},
                      {ID_APP_EXIT, text("E&xit(&X)", "ｱﾌﾟﾘｹｰｼｮﾝの終了(&X)")},
                  }},
        PopupMenu{text("&View", "表示(&V)"),
                  {
                      {ID_VIEW_BUN, text("divide(&B)\tAlt+1", "分割(&B)\tAlt+1")},
                      {ID_VIEW_KETSU, text("recombine(&K)\tAlt+2", "結合(&K)\tAlt+2")},
                      {ID_VIEW_STATUS_BAR, text("&status bar", "ｽﾃｰﾀｽ ﾊﾞｰ(&S)")},
                  }},
        PopupMenu{text("&Help", "ﾍﾙﾌﾟ(&H)"),
                  {
                      {ID_APP_ABOUT, text("&about PELK", "ﾊﾞｰｼﾞｮﾝ情報(PELK) (&A)...")},
                  }},
    };
}

const std::vector<Accelerator>& Accelerators()
{
    // Built on the first call and kept until the program ends, so the reference stays valid. Undo,
    // cut, copy and paste have two keys each, and several commands here, such as ID_FILE_SAVE,
    // have no menu item.
    static const std::vector<Accelerator> table{
        {Alt, Key::Digit1, ID_VIEW_BUN},
        {Alt, Key::Digit2, ID_VIEW_KETSU},
        {Ctrl, Key::C, ID_EDIT_COPY},
        {Ctrl, Key::N, ID_FILE_NEW},
        {Ctrl, Key::O, ID_FILE_OPEN},
        {Ctrl, Key::S, ID_FILE_SAVE},
        {Ctrl, Key::V, ID_EDIT_PASTE},
        {Alt, Key::Backspace, ID_EDIT_UNDO},
        {Shift, Key::Delete, ID_EDIT_CUT},
        {NoModifier, Key::F6, ID_NEXT_PANE},
        {Shift, Key::F6, ID_PREV_PANE},
        {Ctrl, Key::Insert, ID_EDIT_COPY},
        {Shift, Key::Insert, ID_EDIT_PASTE},
        {Ctrl, Key::X, ID_EDIT_CUT},
        {Ctrl, Key::Z, ID_EDIT_UNDO},
    };
    return table;
}

} // namespace pelk::res
