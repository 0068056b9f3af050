/*
 * Supplies the main menu in either language and the table of shortcut keys, both in terms of the
 * same command ids. LoadMainMenu builds a new list at each call, while Accelerators hands out one
 * table for both languages. Nothing but the ids ties the two together, so a shortcut named in a
 * menu text and its row in the table must be changed together.
 */
#include "menus.h"

#include "resource_ids.h"

namespace pelk::res {

std::vector<PopupMenu> LoadMainMenu(Language language)
{
    const bool ja = language == Language::Japanese;
    const auto text = [ja](const char* english, const char* japanese) {
        return QString::fromUtf8(ja ? japanese : english);
    };
    // Ids and order are the same in both languages. What follows a tab, such as Ctrl+O, is part of
    // the text and binds no key here.
    return {
        PopupMenu{text("&File", "ﾌｧｲﾙ(&F)"),
                  {
                      {ID_FILE_OPEN, text("&Open...\tCtrl+O", "開く(&O)...\tCtrl+O")},
                      {ID_FILE_USERSIZE, text("Voluntary &size", "任意サイズ指定(&S)...")},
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
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Cut, copy, paste and undo have two keys each, so a search by id can meet two rows.
    static const std::vector<Accelerator> table{
        {Qt::ALT | Qt::Key_1, ID_VIEW_BUN},
        {Qt::ALT | Qt::Key_2, ID_VIEW_KETSU},
        {Qt::CTRL | Qt::Key_C, ID_EDIT_COPY},
        {Qt::CTRL | Qt::Key_N, ID_FILE_NEW},
        {Qt::CTRL | Qt::Key_O, ID_FILE_OPEN},
        {Qt::CTRL | Qt::Key_S, ID_FILE_SAVE},
        {Qt::CTRL | Qt::Key_V, ID_EDIT_PASTE},
        {Qt::ALT | Qt::Key_Backspace, ID_EDIT_UNDO},
        {Qt::SHIFT | Qt::Key_Delete, ID_EDIT_CUT},
        {QKeyCombination(Qt::Key_F6), ID_NEXT_PANE},
        {Qt::SHIFT | Qt::Key_F6, ID_PREV_PANE},
        {Qt::CTRL | Qt::Key_Insert, ID_EDIT_COPY},
        {Qt::SHIFT | Qt::Key_Insert, ID_EDIT_PASTE},
        {Qt::CTRL | Qt::Key_X, ID_EDIT_CUT},
        {Qt::CTRL | Qt::Key_Z, ID_EDIT_UNDO},
    };
    return table;
}

} // namespace pelk::res
