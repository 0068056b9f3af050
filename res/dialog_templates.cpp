/*
 * Keeps the dialogs as constant tables and builds from them, by id and language, a DialogTemplate
 * that a front end can turn into widgets. kTemplates holds the frames, and each frame points to
 * its own array of controls. A control row carries both languages side by side around one shared
 * id, kind and style, so the two versions of a dialog can differ in text and place but not in
 * behaviour. LoadDialogTemplate finds the frame and copies out one language's half. The tables
 * never change, so calls may come in any order.
 */
#include "dialog_templates.h"

#include <span>

#include "resource_ids.h"

namespace pelk::res {
namespace {

// Every rectangle and size below is measured in units of these fonts, so another font, or another
// point size in LoadDialogTemplate, rescales the whole dialog.
constexpr const char* kEnglishFont = "Courier New";
constexpr const char* kJapaneseFont = "ＭＳ Ｐゴシック";

// One control of a template in both languages: its id once, then each language's text and place.
struct ControlRow {
    int id;
    const char* name;
    ControlKind kind;
    // ControlStyle flags, the same for both languages.
    unsigned style;
    // Must not be null, unlike the Japanese text: it is turned into a std::string without a test.
    // A control without text has "".
    const char* english;
    Rect englishRect;
    const char* japanese; // null: the control exists in the English template only
    // Not read when the Japanese text is null, so such a row can leave it as {}.
    Rect japaneseRect;
};

// A template's frame in both languages.
struct TemplateRow {
    int id;
    bool childForm;
    Size englishSize;
    const char* englishCaption;
    Size japaneseSize;
    const char* japaneseCaption;
    // Refers to one of the arrays above, which last as long as the program; the span takes its
    // length from the array.
    std::span<const ControlRow> controls;
};

using K = ControlKind;
// Fills the first three fields of a row, so that a label's row starts at its style. All labels
// share the id -1 and cannot be told apart by it.
#define LABEL IDC_STATIC, "IDC_STATIC", K::Static
constexpr unsigned kTab = TabStop;
constexpr unsigned kFileEdit = Border | TabStop | AutoHScroll | AcceptFiles;
// Read-only but still a tab stop, so the keyboard can reach the field.
constexpr unsigned kOutEdit = Border | TabStop | AutoHScroll | ReadOnly;
constexpr unsigned kBar = Border;

// clang-format off
constexpr ControlRow kBunForm[] = {
    {LABEL, NoStyle, "&file to be divided", {5, 5, 87, 8}, "分割するファイル(&F)", {5, 5, 59, 8}},
    {IDC_BUN_FILE, "IDC_BUN_FILE", K::Edit, kFileEdit, "", {15, 15, 135, 12}, "", {15, 15, 135, 15}},
    {IDC_REF, "IDC_REF", K::PushButton, kTab, "ref", {154, 16, 18, 11}, "...", {155, 15, 10, 14}},
    {LABEL, NoStyle, "filename after division", {5, 35, 93, 8}, "分割後ファイル名", {5, 35, 52, 8}},
    {IDC_OUTNAME, "IDC_OUTNAME", K::Edit, kOutEdit, "", {36, 44, 55, 12}, "", {15, 45, 55, 14}},
    {LABEL, NoStyle, "dividing &size", {118, 34, 64, 8}, "分割サイズ(&S)", {80, 35, 43, 8}},
    {IDC_SIZE, "IDC_SIZE", K::ComboBox, kTab | VScroll, "", {116, 44, 78, 45}, "", {95, 45, 60, 45}},
    {IDC_PROGRESS_TOTAL, "IDC_PROGRESS_TOTAL", K::ProgressBar, kBar, "", {30, 64, 115, 8}, "", {30, 65, 115, 10}},
    {IDC_PROGRESS_PIECE, "IDC_PROGRESS_PIECE", K::ProgressBar, kBar, "", {30, 72, 115, 8}, "", {30, 75, 115, 10}},
    {IDC_MAKEBATCH, "IDC_MAKEBATCH", K::CheckBox, kTab,
     "crea&te batchfile for recombination", {6, 84, 152, 10}, "結合バッチファイル作成(&T)", {6, 93, 94, 10}},
    {IDC_EXECUTE, "IDC_EXECUTE", K::PushButton, kTab, "divide(&B)", {154, 66, 50, 12}, "分割(&B)", {105, 90, 50, 14}},
    {IDC_STATUS, "IDC_STATUS", K::Static, NoStyle, "", {8, 98, 200, 10}, "", {10, 110, 155, 10}},
};

// Ids are unique only within one template: IDC_REF, IDC_OUTNAME, IDC_EXECUTE and others appear in
// kBunForm too. Rows stand in tab order, and a label with an access key comes right before its
// field, because in a Windows dialog that key moves the focus to the next control. The file field
// adds ReadOnly to kFileEdit, so a name can be dropped there but not typed.
constexpr ControlRow kKetsuForm[] = {
    {LABEL, NoStyle, "&file to be recombined", {5, 5, 103, 8}, "結合するファイル(&F)", {5, 5, 59, 8}},
    {IDC_KETSU_FILE, "IDC_KETSU_FILE", K::Edit, kFileEdit | ReadOnly, "", {15, 15, 135, 12}, "", {15, 15, 135, 14}},
    {IDC_REF, "IDC_REF", K::PushButton, kTab, "ref", {155, 15, 19, 11}, "...", {155, 15, 10, 14}},
    {LABEL, NoStyle, "extension for recombined file", {5, 35, 103, 8}, "結合後ファイル拡張子", {5, 35, 66, 8}},
    {IDC_OUTNAME, "IDC_OUTNAME", K::Edit, kOutEdit, "", {15, 45, 55, 14}, "", {15, 45, 55, 14}},
    {IDC_PROGRESS_TOTAL, "IDC_PROGRESS_TOTAL", K::ProgressBar, kBar, "", {30, 64, 115, 8}, "", {30, 65, 115, 10}},
    {IDC_PROGRESS_PIECE, "IDC_PROGRESS_PIECE", K::ProgressBar, kBar, "", {30, 72, 115, 8}, "", {30, 75, 115, 10}},
    {IDC_EXECUTE, "IDC_EXECUTE", K::PushButton, kTab, "recombine(&K)", {154, 66, 50, 12}, "結合(&K)", {110, 90, 50, 14}},
    {IDC_STATUS, "IDC_STATUS", K::Static, NoStyle, "", {8, 98, 200, 10}, "", {10, 110, 155, 10}},
};

constexpr ControlRow kSizeDialog[] = {
    {IDOK, "IDOK", K::PushButton, kTab | DefaultButton, "OK", {130, 7, 50, 14}, "OK", {130, 7, 50, 14}},
    {IDCANCEL, "IDCANCEL", K::PushButton, kTab, "Cancel", {130, 24, 50, 14}, "ｷｬﾝｾﾙ", {130, 24, 50, 14}},
    {IDC_USERSIZE, "IDC_USERSIZE", K::Edit, Border | kTab | AutoHScroll | DigitsOnly,
     "", {22, 20, 78, 14}, "", {22, 20, 78, 14}},
    {LABEL, NoStyle, "Specify division size.", {9, 5, 105, 8}, "分割サイズを指定してください", {9, 5, 87, 8}},
    {LABEL, NoStyle, "Byte", {105, 23, 19, 8}, "Byte", {105, 23, 15, 8}},
};

// The edit field has no DigitsOnly, unlike the one in kSizeDialog, since an amount such as 10%
// must be accepted.
constexpr ControlRow kRecoveryDialog[] = {
    {IDOK, "IDOK", K::PushButton, kTab | DefaultButton, "OK", {130, 7, 50, 14}, "OK", {130, 7, 50, 14}},
    {IDCANCEL, "IDCANCEL", K::PushButton, kTab, "Cancel", {130, 24, 50, 14}, "ｷｬﾝｾﾙ", {130, 24, 50, 14}},
    {IDC_RECOVERY, "IDC_RECOVERY", K::Edit, Border | kTab | AutoHScroll, "", {22, 20, 78, 14}, "", {22, 20, 78, 14}},
    {LABEL, NoStyle, "Lost pieces to rebuild.", {9, 5, 115, 8}, "復元できるピース数を指定してください", {9, 5, 118, 8}},
    {LABEL, NoStyle, "2 pieces, 10%, or 0 for none", {9, 40, 170, 8}, "2 (ピース数)、10%、0 で作成しない", {9, 40, 170, 8}},
};

// The places fit the frame in kTemplates with a margin of 7: the text ends at 7 + 240 = 247, as
// does the button at 197 + 50, and 247 + 7 = 254 is the width. Downwards, 122 + 14 + 7 = 143.
// Change them together.
constexpr ControlRow kDetailsDialog[] = {
    {IDC_DETAILS, "IDC_DETAILS", K::Edit, Border | kTab | ReadOnly | Multiline | VScroll,
     "", {7, 7, 240, 110}, "", {7, 7, 240, 110}},
    {IDOK, "IDOK", K::PushButton, kTab | DefaultButton, "OK", {197, 122, 50, 14}, "OK", {197, 122, 50, 14}},
};

// The last row has no Japanese text, so the English box gets five controls and the Japanese one
// four. That label ends at 36 + 24 = 60, which is why the English frame is 67 high and the
// Japanese one only 55.
constexpr ControlRow kAboutBox[] = {
    {IDC_ABOUT_ICON, "IDC_ABOUT_ICON", K::Icon, NoStyle, "", {11, 17, 20, 20}, "", {11, 17, 20, 20}},
    {LABEL, NoPrefix, "PELK USA Version 1.01", {40, 10, 86, 8}, "PELK Version 1.01", {40, 10, 86, 8}},
    {LABEL, NoStyle, "Copyright (C) NLQ", {40, 25, 156, 8}, "Copyright (C) NLQ", {40, 25, 88, 8}},
    {IDOK, "IDOK", K::PushButton, kTab | DefaultButton, "OK", {154, 6, 32, 14}, "OK", {132, 14, 32, 14}},
    {LABEL, NoStyle, "Thank you for using PELK.\nIt divides files and joins\nthem back. Made by NLQ.",
     {38, 36, 130, 24}, nullptr, {}},
};

// Each id appears once; the search stops at the first match, so a second row with the same id
// would never be used.
constexpr TemplateRow kTemplates[] = {
    {IDD_BUN_FORM, true, {213, 115}, "", {171, 126}, "", kBunForm},
    {IDD_KETSU_FORM, true, {213, 115}, "", {171, 126}, "", kKetsuForm},
    {IDD_SIZE, false, {187, 45}, "Specify dize", {187, 45}, "サイズ指定", kSizeDialog},
    {IDD_RECOVERY, false, {187, 54}, "Recovery files", {187, 54}, "リカバリファイル", kRecoveryDialog},
    {IDD_DETAILS, false, {254, 143}, "Set details", {254, 143}, "セットの詳細", kDetailsDialog},
    {IDD_ABOUTBOX, false, {199, 67}, "About PELK", {171, 55}, "ﾊﾞｰｼﾞｮﾝ情報(PELK)", kAboutBox},
};
// clang-format on
#undef LABEL

} // namespace

DialogTemplate LoadDialogTemplate(int id, Language language)
{
    // Any language other than Japanese gets the English half.
    const bool ja = language == Language::Japanese;
    for (const TemplateRow& row : kTemplates) {
        if (row.id != id)
            continue;
        DialogTemplate t;
        t.id = id;
        t.childForm = row.childForm;
        t.size = ja ? row.japaneseSize : row.englishSize;
        t.caption = ja ? row.japaneseCaption : row.englishCaption;
        t.fontFamily = ja ? kJapaneseFont : kEnglishFont;
        t.pointSize = ja ? 9 : 8;
        for (const ControlRow& control : row.controls) {
            // Tested before the text is used, because a std::string cannot be made from a null
            // pointer.
            if (ja && control.japanese == nullptr)
                continue;
            // The text is copied, while the name still points to its literal in the table, which
            // outlives every template.
            t.controls.push_back({control.id, control.name, control.kind,
                                  ja ? control.japanese : control.english,
                                  ja ? control.japaneseRect : control.englishRect, control.style});
        }
        return t;
    }
    // An unknown id gives a template with id 0 and no controls, which callers can test for.
    return {};
}

DialogTemplate LoadDialogTemplate(int id)
{
    // The language is read at each call; a template loaded earlier keeps its old texts.
    return LoadDialogTemplate(id, CurrentLanguage());
}

} // namespace pelk::res
