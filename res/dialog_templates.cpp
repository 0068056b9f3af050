#include "dialog_templates.h"

#include "resource_ids.h"

namespace pelk::res {
namespace {

constexpr const char* kEnglishFont = "Courier New";
constexpr const char* kJapaneseFont = "ＭＳ Ｐゴシック";

QString U(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

ControlTemplate Label(const char* text, QRect rect, unsigned style = NoStyle)
{
    return {IDC_STATIC, "IDC_STATIC", ControlKind::Static, U(text), rect, style};
}

DialogTemplate BunForm(bool ja)
{
    DialogTemplate t;
    t.id = IDD_BUN_FORM;
    t.childForm = true;
    constexpr unsigned kFileEdit = Border | TabStop | AutoHScroll | AcceptFiles;
    constexpr unsigned kOutEdit = Border | TabStop | AutoHScroll | ReadOnly;
    if (!ja) {
        t.size = {213, 115};
        t.fontFamily = U(kEnglishFont);
        t.pointSize = 8;
        t.controls = {
            Label("&file to be divided", {5, 5, 87, 8}),
            {IDC_BUN_FILE, "IDC_BUN_FILE", ControlKind::Edit, {}, {15, 15, 135, 12}, kFileEdit},
            {IDC_REF, "IDC_REF", ControlKind::PushButton, U("ref"), {154, 16, 18, 11}, TabStop},
            Label("filename after division", {5, 35, 93, 8}),
            {IDC_OUTNAME, "IDC_OUTNAME", ControlKind::Edit, {}, {36, 44, 55, 12}, kOutEdit},
            Label("dividing &size", {118, 34, 64, 8}),
            {IDC_SIZE, "IDC_SIZE", ControlKind::ComboBox, {}, {116, 44, 78, 45}, TabStop | VScroll},
            {IDC_PROGRESS_TOTAL, "IDC_PROGRESS_TOTAL", ControlKind::ProgressBar, {}, {30, 64, 115, 8}, Border},
            {IDC_PROGRESS_PIECE, "IDC_PROGRESS_PIECE", ControlKind::ProgressBar, {}, {30, 72, 115, 8}, Border},
            {IDC_MAKEBATCH, "IDC_MAKEBATCH", ControlKind::CheckBox, U("crea&te batchfile for recombination"),
             {6, 84, 152, 10}, TabStop},
            {IDC_EXECUTE, "IDC_EXECUTE", ControlKind::PushButton, U("divide(&B)"), {154, 66, 50, 12}, TabStop},
            {IDC_STATUS, "IDC_STATUS", ControlKind::Static, {}, {8, 98, 200, 10}, NoStyle},
        };
    } else {
        t.size = {171, 126};
        t.fontFamily = U(kJapaneseFont);
        t.pointSize = 9;
        t.controls = {
            Label("分割するファイル(&F)", {5, 5, 59, 8}),
            {IDC_BUN_FILE, "IDC_BUN_FILE", ControlKind::Edit, {}, {15, 15, 135, 15}, kFileEdit},
            {IDC_REF, "IDC_REF", ControlKind::PushButton, U("..."), {155, 15, 10, 14}, TabStop},
            Label("分割後ファイル名", {5, 35, 52, 8}),
            {IDC_OUTNAME, "IDC_OUTNAME", ControlKind::Edit, {}, {15, 45, 55, 14}, kOutEdit},
            Label("分割サイズ(&S)", {80, 35, 43, 8}),
            {IDC_SIZE, "IDC_SIZE", ControlKind::ComboBox, {}, {95, 45, 60, 45}, TabStop | VScroll},
            {IDC_PROGRESS_TOTAL, "IDC_PROGRESS_TOTAL", ControlKind::ProgressBar, {}, {30, 65, 115, 10}, Border},
            {IDC_PROGRESS_PIECE, "IDC_PROGRESS_PIECE", ControlKind::ProgressBar, {}, {30, 75, 115, 10}, Border},
            {IDC_MAKEBATCH, "IDC_MAKEBATCH", ControlKind::CheckBox, U("結合バッチファイル作成(&T)"), {6, 93, 94, 10},
             TabStop},
            {IDC_EXECUTE, "IDC_EXECUTE", ControlKind::PushButton, U("分割(&B)"), {105, 90, 50, 14}, TabStop},
            {IDC_STATUS, "IDC_STATUS", ControlKind::Static, {}, {10, 110, 155, 10}, NoStyle},
        };
    }
    return t;
}

DialogTemplate KetsuForm(bool ja)
{
    DialogTemplate t;
    t.id = IDD_KETSU_FORM;
    t.childForm = true;
    constexpr unsigned kFileEdit = Border | TabStop | AutoHScroll | ReadOnly | AcceptFiles;
    constexpr unsigned kOutEdit = Border | TabStop | AutoHScroll | ReadOnly;
    if (!ja) {
        t.size = {213, 115};
        t.fontFamily = U(kEnglishFont);
        t.pointSize = 8;
        t.controls = {
            Label("&file to be recombined", {5, 5, 103, 8}),
            {IDC_KETSU_FILE, "IDC_KETSU_FILE", ControlKind::Edit, {}, {15, 15, 135, 12}, kFileEdit},
            {IDC_REF, "IDC_REF", ControlKind::PushButton, U("ref"), {155, 15, 19, 11}, TabStop},
            Label("extension for recombined file", {5, 35, 103, 8}),
            {IDC_OUTNAME, "IDC_OUTNAME", ControlKind::Edit, {}, {15, 45, 55, 14}, kOutEdit},
            {IDC_PROGRESS_TOTAL, "IDC_PROGRESS_TOTAL", ControlKind::ProgressBar, {}, {30, 64, 115, 8}, Border},
            {IDC_PROGRESS_PIECE, "IDC_PROGRESS_PIECE", ControlKind::ProgressBar, {}, {30, 72, 115, 8}, Border},
            {IDC_EXECUTE, "IDC_EXECUTE", ControlKind::PushButton, U("recombine(&K)"), {154, 66, 50, 12}, TabStop},
            {IDC_STATUS, "IDC_STATUS", ControlKind::Static, {}, {8, 98, 200, 10}, NoStyle},
        };
    } else {
        t.size = {171, 126};
        t.fontFamily = U(kJapaneseFont);
        t.pointSize = 9;
        t.controls = {
            Label("結合するファイル(&F)", {5, 5, 59, 8}),
            {IDC_KETSU_FILE, "IDC_KETSU_FILE", ControlKind::Edit, {}, {15, 15, 135, 14}, kFileEdit},
            {IDC_REF, "IDC_REF", ControlKind::PushButton, U("..."), {155, 15, 10, 14}, TabStop},
            Label("結合後ファイル拡張子", {5, 35, 66, 8}),
            {IDC_OUTNAME, "IDC_OUTNAME", ControlKind::Edit, {}, {15, 45, 55, 14}, kOutEdit},
            {IDC_PROGRESS_TOTAL, "IDC_PROGRESS_TOTAL", ControlKind::ProgressBar, {}, {30, 65, 115, 10}, Border},
            {IDC_PROGRESS_PIECE, "IDC_PROGRESS_PIECE", ControlKind::ProgressBar, {}, {30, 75, 115, 10}, Border},
            {IDC_EXECUTE, "IDC_EXECUTE", ControlKind::PushButton, U("結合(&K)"), {110, 90, 50, 14}, TabStop},
            {IDC_STATUS, "IDC_STATUS", ControlKind::Static, {}, {10, 110, 155, 10}, NoStyle},
        };
    }
    return t;
}

DialogTemplate SizeDialog(bool ja)
{
    DialogTemplate t;
    t.id = IDD_SIZE;
    t.size = {187, 45};
    t.caption = ja ? U("サイズ指定") : U("Specify dize");
    t.fontFamily = U(ja ? kJapaneseFont : kEnglishFont);
    t.pointSize = ja ? 9 : 8;
    t.controls = {
        {IDOK, "IDOK", ControlKind::PushButton, U("OK"), {130, 7, 50, 14}, TabStop | DefaultButton},
        {IDCANCEL, "IDCANCEL", ControlKind::PushButton, ja ? U("ｷｬﾝｾﾙ") : U("Cancel"), {130, 24, 50, 14}, TabStop},
        {IDC_USERSIZE, "IDC_USERSIZE", ControlKind::Edit, {}, {22, 20, 78, 14},
         Border | TabStop | AutoHScroll | DigitsOnly},
        Label(ja ? "分割サイズを指定してください" : "Specify division size.", {9, 5, ja ? 87 : 105, 8}),
        Label("Byte", {105, 23, ja ? 15 : 19, 8}),
    };
    return t;
}

DialogTemplate AboutBox(bool ja)
{
    DialogTemplate t;
    t.id = IDD_ABOUTBOX;
    t.fontFamily = U(ja ? kJapaneseFont : kEnglishFont);
    t.pointSize = ja ? 9 : 8;
    const ControlTemplate icon{IDC_ABOUT_ICON, "IDC_ABOUT_ICON", ControlKind::Icon, {}, {11, 17, 20, 20}, NoStyle};
    if (!ja) {
        t.size = {199, 67};
        t.caption = U("About PELK");
        t.controls = {
            icon,
            Label("PELK USA Version 1.01", {40, 10, 86, 8}, NoPrefix),
            Label("Copyright (C) NLQ", {40, 25, 156, 8}),
            {IDOK, "IDOK", ControlKind::PushButton, U("OK"), {154, 6, 32, 14}, TabStop | DefaultButton},
            Label("Thank you for using PELK.\nIt divides files and joins\nthem back. Made by NLQ.", {38, 36, 130, 24}),
        };
    } else {
        t.size = {171, 55};
        t.caption = U("ﾊﾞｰｼﾞｮﾝ情報(PELK)");
        t.controls = {
            icon,
            Label("PELK Version 1.01", {40, 10, 86, 8}, NoPrefix),
            Label("Copyright (C) NLQ", {40, 25, 88, 8}),
            {IDOK, "IDOK", ControlKind::PushButton, U("OK"), {132, 14, 32, 14}, TabStop | DefaultButton},
        };
    }
    return t;
}

} // namespace

DialogTemplate LoadDialogTemplate(int id, Language language)
{
    const bool ja = language == Language::Japanese;
    switch (id) {
    case IDD_BUN_FORM:
        return BunForm(ja);
    case IDD_KETSU_FORM:
        return KetsuForm(ja);
    case IDD_SIZE:
        return SizeDialog(ja);
    case IDD_ABOUTBOX:
        return AboutBox(ja);
    default:
        return {};
    }
}

DialogTemplate LoadDialogTemplate(int id)
{
    return LoadDialogTemplate(id, CurrentLanguage());
}

} // namespace pelk::res
