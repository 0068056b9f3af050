// The resources of both languages: dialog templates and the widgets built from them, menu, prompts,
// accelerators, strings and icons.

#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>

#include "gui_test_support.h"
#include "res/dialog_templates.h"
#include "res/icons.h"
#include "res/menus.h"
#include "res/resource_ids.h"
#include "res/strings.h"
#include "ui/dialog_builder.h"

using namespace pelk;
using namespace pelk::res;

Q_DECLARE_METATYPE(pelk::Language)
Q_DECLARE_METATYPE(pelk::res::ControlKind)

namespace {

const char* KindClass(ControlKind kind)
{
    switch (kind) {
    case ControlKind::Static:
    case ControlKind::Icon:
        return "QLabel";
    case ControlKind::Edit:
        return "QLineEdit";
    case ControlKind::PushButton:
        return "QPushButton";
    case ControlKind::ComboBox:
        return "QComboBox";
    case ControlKind::ProgressBar:
        return "QProgressBar";
    case ControlKind::CheckBox:
        return "QCheckBox";
    }
    return "";
}

QString ShownText(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->text();
    return {};
}

} // namespace

class TestResources : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void templateControls_data();
    void templateControls();
    void templateFrames_data();
    void templateFrames();
    void tabOrder_data();
    void tabOrder();
    void dialogUnitsOfTheTemplateFonts_data();
    void dialogUnitsOfTheTemplateFonts();
    void mainMenu_data();
    void mainMenu();
    void menuPromptsAndStatusTexts_data();
    void menuPromptsAndStatusTexts();
    void acceleratorTable();
    void sizeListAndDocumentStrings();
    void icons();
};

void TestResources::templateControls_data()
{
    QTest::addColumn<Language>("language");
    QTest::addColumn<int>("templateId");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("id");
    QTest::addColumn<ControlKind>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("rect");

    struct Row {
        int id;
        ControlKind kind;
        const char* text;
        QRect rect;
    };
    const auto add = [](Language language, int templateId, std::initializer_list<Row> rows) {
        int index = 0;
        for (const Row& row : rows) {
            const char* lang = language == Language::Japanese ? "ja" : "en";
            QTest::addRow("%s %d #%d id %d", lang, templateId, index, row.id)
                << language << templateId << index << row.id << row.kind << QString::fromUtf8(row.text) << row.rect;
            ++index;
        }
    };
    using K = ControlKind;
    const Language en = Language::English;
    const Language ja = Language::Japanese;
    add(en, IDD_BUN_FORM,
        {{IDC_STATIC, K::Static, "&file to be divided", {5, 5, 87, 8}},
         {IDC_BUN_FILE, K::Edit, "", {15, 15, 135, 12}},
         {IDC_REF, K::PushButton, "ref", {154, 16, 18, 11}},
         {IDC_STATIC, K::Static, "filename after division", {5, 35, 93, 8}},
         {IDC_OUTNAME, K::Edit, "", {36, 44, 55, 12}},
         {IDC_STATIC, K::Static, "dividing &size", {118, 34, 64, 8}},
         {IDC_SIZE, K::ComboBox, "", {116, 44, 78, 45}},
         {IDC_PROGRESS_TOTAL, K::ProgressBar, "", {30, 64, 115, 8}},
         {IDC_PROGRESS_PIECE, K::ProgressBar, "", {30, 72, 115, 8}},
         {IDC_MAKEBATCH, K::CheckBox, "crea&te batchfile for recombination", {6, 84, 152, 10}},
         {IDC_EXECUTE, K::PushButton, "divide(&B)", {154, 66, 50, 12}},
         {IDC_STATUS, K::Static, "", {8, 98, 200, 10}}});
    add(ja, IDD_BUN_FORM,
        {{IDC_STATIC, K::Static, "分割するファイル(&F)", {5, 5, 59, 8}},
         {IDC_BUN_FILE, K::Edit, "", {15, 15, 135, 15}},
         {IDC_REF, K::PushButton, "...", {155, 15, 10, 14}},
         {IDC_STATIC, K::Static, "分割後ファイル名", {5, 35, 52, 8}},
         {IDC_OUTNAME, K::Edit, "", {15, 45, 55, 14}},
         {IDC_STATIC, K::Static, "分割サイズ(&S)", {80, 35, 43, 8}},
         {IDC_SIZE, K::ComboBox, "", {95, 45, 60, 45}},
         {IDC_PROGRESS_TOTAL, K::ProgressBar, "", {30, 65, 115, 10}},
         {IDC_PROGRESS_PIECE, K::ProgressBar, "", {30, 75, 115, 10}},
         {IDC_MAKEBATCH, K::CheckBox, "結合バッチファイル作成(&T)", {6, 93, 94, 10}},
         {IDC_EXECUTE, K::PushButton, "分割(&B)", {105, 90, 50, 14}},
         {IDC_STATUS, K::Static, "", {10, 110, 155, 10}}});
    add(en, IDD_KETSU_FORM,
        {{IDC_STATIC, K::Static, "&file to be recombined", {5, 5, 103, 8}},
         {IDC_KETSU_FILE, K::Edit, "", {15, 15, 135, 12}},
         {IDC_REF, K::PushButton, "ref", {155, 15, 19, 11}},
         {IDC_STATIC, K::Static, "extension for recombined file", {5, 35, 103, 8}},
         {IDC_OUTNAME, K::Edit, "", {15, 45, 55, 14}},
         {IDC_PROGRESS_TOTAL, K::ProgressBar, "", {30, 64, 115, 8}},
         {IDC_PROGRESS_PIECE, K::ProgressBar, "", {30, 72, 115, 8}},
         {IDC_EXECUTE, K::PushButton, "recombine(&K)", {154, 66, 50, 12}},
         {IDC_STATUS, K::Static, "", {8, 98, 200, 10}}});
    add(ja, IDD_KETSU_FORM,
        {{IDC_STATIC, K::Static, "結合するファイル(&F)", {5, 5, 59, 8}},
         {IDC_KETSU_FILE, K::Edit, "", {15, 15, 135, 14}},
         {IDC_REF, K::PushButton, "...", {155, 15, 10, 14}},
         {IDC_STATIC, K::Static, "結合後ファイル拡張子", {5, 35, 66, 8}},
         {IDC_OUTNAME, K::Edit, "", {15, 45, 55, 14}},
         {IDC_PROGRESS_TOTAL, K::ProgressBar, "", {30, 65, 115, 10}},
         {IDC_PROGRESS_PIECE, K::ProgressBar, "", {30, 75, 115, 10}},
         {IDC_EXECUTE, K::PushButton, "結合(&K)", {110, 90, 50, 14}},
         {IDC_STATUS, K::Static, "", {10, 110, 155, 10}}});
    add(en, IDD_SIZE,
        {{IDOK, K::PushButton, "OK", {130, 7, 50, 14}},
         {IDCANCEL, K::PushButton, "Cancel", {130, 24, 50, 14}},
         {IDC_USERSIZE, K::Edit, "", {22, 20, 78, 14}},
         {IDC_STATIC, K::Static, "Specify division size.", {9, 5, 105, 8}},
         {IDC_STATIC, K::Static, "Byte", {105, 23, 19, 8}}});
    add(ja, IDD_SIZE,
        {{IDOK, K::PushButton, "OK", {130, 7, 50, 14}},
         {IDCANCEL, K::PushButton, "ｷｬﾝｾﾙ", {130, 24, 50, 14}},
         {IDC_USERSIZE, K::Edit, "", {22, 20, 78, 14}},
         {IDC_STATIC, K::Static, "分割サイズを指定してください", {9, 5, 87, 8}},
         {IDC_STATIC, K::Static, "Byte", {105, 23, 15, 8}}});
    add(en, IDD_ABOUTBOX,
        {{IDC_ABOUT_ICON, K::Icon, "", {11, 17, 20, 20}},
         {IDC_STATIC, K::Static, "PELK USA Version 1.01", {40, 10, 86, 8}},
         {IDC_STATIC, K::Static, "Copyright (C) NLQ", {40, 25, 156, 8}},
         {IDOK, K::PushButton, "OK", {154, 6, 32, 14}},
         {IDC_STATIC, K::Static, "Thank you for using PELK.\nIt divides files and joins\nthem back. Made by NLQ.",
          {38, 36, 130, 24}}});
    add(ja, IDD_ABOUTBOX,
        {{IDC_ABOUT_ICON, K::Icon, "", {11, 17, 20, 20}},
         {IDC_STATIC, K::Static, "PELK Version 1.01", {40, 10, 86, 8}},
         {IDC_STATIC, K::Static, "Copyright (C) NLQ", {40, 25, 88, 8}},
         {IDOK, K::PushButton, "OK", {132, 14, 32, 14}}});
}

void TestResources::templateControls()
{
    QFETCH(Language, language);
    QFETCH(int, templateId);
    QFETCH(int, index);
    QFETCH(int, id);
    QFETCH(ControlKind, kind);
    QFETCH(QString, text);
    QFETCH(QRect, rect);

    const DialogTemplate dialogTemplate = LoadDialogTemplate(templateId, language);
    QVERIFY(index < static_cast<int>(dialogTemplate.controls.size()));
    const ControlTemplate& control = dialogTemplate.controls[static_cast<std::size_t>(index)];
    QCOMPARE(control.id, id);
    QCOMPARE(control.kind, kind);
    QCOMPARE(control.text, text);
    QCOMPARE(control.rect, rect);

    // The widget built from it: its class, its text, and its place converted from dialog units.
    QWidget dialog;
    const DialogUnits units = BuildDialog(dialogTemplate, &dialog);
    const auto widgets = dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    QCOMPARE(widgets.size(), static_cast<qsizetype>(dialogTemplate.controls.size()));
    const QWidget* widget = widgets.at(index);
    QVERIFY2(widget->inherits(KindClass(kind)), widget->metaObject()->className());
    if (id != IDC_STATIC) {
        QCOMPARE(widget->objectName(), QString::fromLatin1(control.name));
        QCOMPARE(FindControl(&dialog, id), widget);
    }
    QCOMPARE(ShownText(widget), text);
    const QRect pixels = units.toPixels(rect);
    QCOMPARE(widget->pos(), pixels.topLeft());
    if (kind == ControlKind::ComboBox) {
        QCOMPARE(widget->width(), pixels.width()); // its height is the closed box's; the list opens below
    } else if (kind == ControlKind::Icon) {
        QCOMPARE(widget->size(), QSize(32, 32));
    } else {
        QCOMPARE(widget->size(), pixels.size());
    }
}

void TestResources::templateFrames_data()
{
    QTest::addColumn<Language>("language");
    QTest::addColumn<int>("templateId");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("font");
    QTest::addColumn<int>("points");
    const QString courier = QStringLiteral("Courier New");
    const QString gothic = QString::fromUtf8("ＭＳ Ｐゴシック");
    QTest::newRow("en division") << Language::English << IDD_BUN_FORM << QSize(213, 115) << QString() << courier << 8;
    QTest::newRow("ja division") << Language::Japanese << IDD_BUN_FORM << QSize(171, 126) << QString() << gothic << 9;
    QTest::newRow("en combining") << Language::English << IDD_KETSU_FORM << QSize(213, 115) << QString() << courier
                                  << 8;
    QTest::newRow("ja combining") << Language::Japanese << IDD_KETSU_FORM << QSize(171, 126) << QString() << gothic
                                  << 9;
    QTest::newRow("en size") << Language::English << IDD_SIZE << QSize(187, 45) << QStringLiteral("Specify dize")
                             << courier << 8;
    QTest::newRow("ja size") << Language::Japanese << IDD_SIZE << QSize(187, 45) << QString::fromUtf8("サイズ指定")
                             << gothic << 9;
    QTest::newRow("en about") << Language::English << IDD_ABOUTBOX << QSize(199, 67) << QStringLiteral("About PELK")
                              << courier << 8;
    QTest::newRow("ja about") << Language::Japanese << IDD_ABOUTBOX << QSize(171, 55)
                              << QString::fromUtf8("ﾊﾞｰｼﾞｮﾝ情報(PELK)") << gothic << 9;
}

void TestResources::templateFrames()
{
    QFETCH(Language, language);
    QFETCH(int, templateId);
    QFETCH(QSize, size);
    QFETCH(QString, caption);
    QFETCH(QString, font);
    QFETCH(int, points);
    const DialogTemplate dialogTemplate = LoadDialogTemplate(templateId, language);
    QCOMPARE(dialogTemplate.id, templateId);
    QCOMPARE(dialogTemplate.size, size);
    QCOMPARE(dialogTemplate.caption, caption);
    QCOMPARE(dialogTemplate.fontFamily, font);
    QCOMPARE(dialogTemplate.pointSize, points);
    QCOMPARE(dialogTemplate.childForm, caption.isEmpty());
}

void TestResources::tabOrder_data()
{
    QTest::addColumn<Language>("language");
    QTest::addColumn<int>("templateId");
    QTest::addColumn<QStringList>("order");
    const QStringList division{QStringLiteral("IDC_BUN_FILE"), QStringLiteral("IDC_REF"),
                               QStringLiteral("IDC_OUTNAME"), QStringLiteral("IDC_SIZE"),
                               QStringLiteral("IDC_MAKEBATCH"), QStringLiteral("IDC_EXECUTE")};
    const QStringList combining{QStringLiteral("IDC_KETSU_FILE"), QStringLiteral("IDC_REF"),
                                QStringLiteral("IDC_OUTNAME"), QStringLiteral("IDC_EXECUTE")};
    const QStringList size{QStringLiteral("IDOK"), QStringLiteral("IDCANCEL"), QStringLiteral("IDC_USERSIZE")};
    for (const Language language : {Language::English, Language::Japanese}) {
        const char* lang = language == Language::Japanese ? "ja" : "en";
        QTest::addRow("%s division", lang) << language << IDD_BUN_FORM << division;
        QTest::addRow("%s combining", lang) << language << IDD_KETSU_FORM << combining;
        QTest::addRow("%s size", lang) << language << IDD_SIZE << size;
        QTest::addRow("%s about", lang) << language << IDD_ABOUTBOX << QStringList{QStringLiteral("IDOK")};
    }
}

void TestResources::tabOrder()
{
    QFETCH(Language, language);
    QFETCH(int, templateId);
    QFETCH(QStringList, order);
    QWidget dialog;
    BuildDialog(LoadDialogTemplate(templateId, language), &dialog);

    // Tab stops, in chain order from the first; labels, bars and the status line take no focus.
    QStringList reached;
    QWidget* widget = dialog.findChild<QWidget*>(order.front());
    QVERIFY(widget != nullptr);
    for (int i = 0; i < order.size(); ++i) {
        reached << widget->objectName();
        do {
            widget = widget->nextInFocusChain();
        } while (widget->focusPolicy() == Qt::NoFocus && widget != &dialog);
    }
    QCOMPARE(reached, order);

    // A label's access key moves the focus to the next control in tab order.
    const auto labels = dialog.findChildren<QLabel*>();
    for (const QLabel* label : labels) {
        if (label->text().contains(QLatin1Char('&')) && !label->text().contains(QStringLiteral("&&")))
            QVERIFY2(label->buddy() != nullptr && label->buddy()->focusPolicy() != Qt::NoFocus,
                     qPrintable(label->text()));
    }
}

void TestResources::dialogUnitsOfTheTemplateFonts_data()
{
    QTest::addColumn<Language>("language");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QSize>("pixels");
    // Measured at 96 dpi with the fonts the substitutions resolve to.
    QTest::newRow("en") << Language::English << QStringLiteral("Liberation Mono") << QSize(373, 173);
    QTest::newRow("ja") << Language::Japanese << QStringLiteral("IPAPGothic") << QSize(299, 205);
}

void TestResources::dialogUnitsOfTheTemplateFonts()
{
    QFETCH(Language, language);
    QFETCH(QString, family);
    QFETCH(QSize, pixels);
    const DialogTemplate dialogTemplate = LoadDialogTemplate(IDD_BUN_FORM, language);
    const QFont font = DialogFont(dialogTemplate);
    if (QFontInfo(font).family() != family)
        QSKIP("the template font resolves to another family here");
    QCOMPARE(DialogUnits::ForFont(font).toPixels(dialogTemplate.size), pixels);
}

void TestResources::mainMenu_data()
{
    QTest::addColumn<Language>("language");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<QStringList>("texts");
    const QList<int> ids{ID_FILE_OPEN, ID_FILE_USERSIZE, 0, ID_APP_EXIT, ID_VIEW_BUN, ID_VIEW_KETSU,
                         ID_VIEW_STATUS_BAR, ID_APP_ABOUT};
    QTest::newRow("en") << Language::English
                        << QStringList{QStringLiteral("&File"), QStringLiteral("&View"), QStringLiteral("&Help")}
                        << ids
                        << QStringList{QStringLiteral("&Open...\tCtrl+O"), QStringLiteral("Voluntary &size"),
                                       QString(), QStringLiteral("E&xit(&X)"), QStringLiteral("divide(&B)\tAlt+1"),
                                       QStringLiteral("recombine(&K)\tAlt+2"), QStringLiteral("&status bar"),
                                       QStringLiteral("&about PELK")};
    QTest::newRow("ja") << Language::Japanese
                        << QStringList{QString::fromUtf8("ﾌｧｲﾙ(&F)"), QString::fromUtf8("表示(&V)"),
                                       QString::fromUtf8("ﾍﾙﾌﾟ(&H)")}
                        << ids
                        << QStringList{QString::fromUtf8("開く(&O)...\tCtrl+O"), QString::fromUtf8("任意サイズ指定(&S)..."),
                                       QString(), QString::fromUtf8("ｱﾌﾟﾘｹｰｼｮﾝの終了(&X)"),
                                       QString::fromUtf8("分割(&B)\tAlt+1"), QString::fromUtf8("結合(&K)\tAlt+2"),
                                       QString::fromUtf8("ｽﾃｰﾀｽ ﾊﾞｰ(&S)"),
                                       QString::fromUtf8("ﾊﾞｰｼﾞｮﾝ情報(PELK) (&A)...")};
}

void TestResources::mainMenu()
{
    QFETCH(Language, language);
    QFETCH(QStringList, titles);
    QFETCH(QList<int>, ids);
    QFETCH(QStringList, texts);
    QStringList gotTitles;
    QList<int> gotIds;
    QStringList gotTexts;
    for (const PopupMenu& popup : LoadMainMenu(language)) {
        gotTitles << popup.text;
        for (const MenuItem& item : popup.items) {
            gotIds << item.commandId;
            gotTexts << item.text;
        }
    }
    QCOMPARE(gotTitles, titles);
    QCOMPARE(gotIds, ids);
    QCOMPARE(gotTexts, texts);
}

void TestResources::menuPromptsAndStatusTexts_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("japanese");
    const auto row = [](const char* name, int id, const char* english, const char* japanese) {
        QTest::newRow(name) << id << QString::fromUtf8(english) << QString::fromUtf8(japanese);
    };
    row("idle", IDS_IDLEMESSAGE, "Ready", "ﾚﾃﾞｨ");
    row("open", ID_FILE_OPEN, "Open an existing document", "既存のﾌｧｲﾙを開く");
    row("user size", ID_FILE_USERSIZE, "Specify Voluntary size", "分割サイズ任意指定");
    row("exit", ID_APP_EXIT, "Quit the application; prompts to save documents", "ｱﾌﾟﾘｹｰｼｮﾝを終了し、ﾌｧｲﾙの保存を指示");
    row("divide", ID_VIEW_BUN, "dividing mode", "分割フォーム表示");
    row("recombine", ID_VIEW_KETSU, "combining mode", "結合フォーム表示");
    row("status bar", ID_VIEW_STATUS_BAR, "Show or hide the status bar", "ｽﾃｰﾀｽ ﾊﾞｰの表示/非表示");
    row("about", ID_APP_ABOUT, "Display program information, version number and copyright",
        "ﾌﾟﾛｸﾞﾗﾑの情報、ﾊﾞｰｼﾞｮﾝそして著作権を表示");
    row("system size", SC_SIZE, "Change the window size", "ｳｨﾝﾄﾞｳのｻｲｽﾞを変更");
    row("system move", SC_MOVE, "Change the window position", "ｳｨﾝﾄﾞｳの位置を変更");
    row("system minimize", SC_MINIMIZE, "Reduce the window to an icon", "ｳｨﾝﾄﾞｳをｱｲｺﾝ化する");
    row("system maximize", SC_MAXIMIZE, "Enlarge the window to full size", "ｳｨﾝﾄﾞｳを最大表示にする");
    row("system close", SC_CLOSE, "Close the active window and prompts to save the documents",
        "作業中のｳｨﾝﾄﾞｳを閉じ、変更したﾌｧｲﾙの保存を指示");
    row("system restore", SC_RESTORE, "Restore the window to normal size", "ｳｨﾝﾄﾞｳを通常のｻｲｽﾞに戻す");
    row("kana", ID_INDICATOR_KANA, "KANA", "ｶﾅ");
    row("caps", ID_INDICATOR_CAPS, "CAP", "CAP");
    row("num", ID_INDICATOR_NUM, "NUM", "NUM");
    row("scroll", ID_INDICATOR_SCRL, "SCRL", "SCRL");
    row("app name", IDS_APP_TITLE, "PELK", "PELK");
    // The framework's own texts exist in Japanese only.
    row("untitled", IDS_FRAMEWORK_UNTITLED, "無題", "無題");
    row("save title", IDS_FRAMEWORK_SAVEFILE, "名前を付けて保存", "名前を付けて保存");
    row("number refused", IDS_FRAMEWORK_PARSE_UINT, "正の整数を入力してください。", "正の整数を入力してください。");
    row("no such id", 4711, "", "");
}

void TestResources::menuPromptsAndStatusTexts()
{
    QFETCH(int, id);
    QFETCH(QString, english);
    QFETCH(QString, japanese);
    QCOMPARE(MenuPrompt(id, Language::English), english);
    QCOMPARE(MenuPrompt(id, Language::Japanese), japanese);
}

void TestResources::acceleratorTable()
{
    const QList<QPair<QKeyCombination, int>> expected{
        {Qt::ALT | Qt::Key_1, ID_VIEW_BUN},        {Qt::ALT | Qt::Key_2, ID_VIEW_KETSU},
        {Qt::CTRL | Qt::Key_C, ID_EDIT_COPY},      {Qt::CTRL | Qt::Key_N, ID_FILE_NEW},
        {Qt::CTRL | Qt::Key_O, ID_FILE_OPEN},      {Qt::CTRL | Qt::Key_S, ID_FILE_SAVE},
        {Qt::CTRL | Qt::Key_V, ID_EDIT_PASTE},     {Qt::ALT | Qt::Key_Backspace, ID_EDIT_UNDO},
        {Qt::SHIFT | Qt::Key_Delete, ID_EDIT_CUT}, {QKeyCombination(Qt::Key_F6), ID_NEXT_PANE},
        {Qt::SHIFT | Qt::Key_F6, ID_PREV_PANE},    {Qt::CTRL | Qt::Key_Insert, ID_EDIT_COPY},
        {Qt::SHIFT | Qt::Key_Insert, ID_EDIT_PASTE}, {Qt::CTRL | Qt::Key_X, ID_EDIT_CUT},
        {Qt::CTRL | Qt::Key_Z, ID_EDIT_UNDO},
    };
    QList<QPair<QKeyCombination, int>> table;
    for (const Accelerator& accelerator : Accelerators())
        table.append({accelerator.key, accelerator.commandId});
    QCOMPARE(table, expected);
}

void TestResources::sizeListAndDocumentStrings()
{
    QCOMPARE(InitialSizeItems(), (QStringList{QStringLiteral("1.44M(1440000)"), QStringLiteral("1.25M(1250000)"),
                                              QStringLiteral("720K(720000)")}));
    const QString documentStrings = QStringLiteral("PELK\n\nPELK\n\n\nPELK.Document\nPELK Document");
    QCOMPARE(LoadString(IDR_MAINFRAME, Language::English), documentStrings);
    QCOMPARE(LoadString(IDR_MAINFRAME, Language::Japanese), documentStrings);
}

void TestResources::icons()
{
    const QIcon application = ApplicationIcon();
    QVERIFY(application.availableSizes().contains(QSize(32, 32)));
    QVERIFY(application.availableSizes().contains(QSize(16, 16)));
    const QList<QImage> images{application.pixmap(32, 32).toImage(), application.pixmap(16, 16).toImage(),
                               DocumentIcon().toImage()};
    QCOMPARE(images.back().size(), QSize(32, 32));
    for (const QImage& image : images) {
        QSet<QRgb> colours;
        bool transparent = false;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                if (qAlpha(pixel) == 0)
                    transparent = true;
                else
                    colours.insert(pixel);
            }
        }
        QVERIFY(transparent);
        QVERIFY2(colours.size() >= 3 && colours.size() <= 16, qPrintable(QString::number(colours.size())));
    }
}

PELK_GUI_TEST_MAIN(TestResources)
#include "test_resources.moc"
