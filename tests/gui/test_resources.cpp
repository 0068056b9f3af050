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
#include <QKeySequence>
#include <QSet>
#include <QStyle>
#include <QStyleOptionComboBox>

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
    void bothLanguagesHaveTheSameControls_data();
    void bothLanguagesHaveTheSameControls();
    void builtControlsStandWhereTheTemplateSays_data();
    void builtControlsStandWhereTheTemplateSays();
    void templateFrames_data();
    void templateFrames();
    void tabOrder_data();
    void tabOrder();
    void dialogUnitsOfTheTemplateFonts_data();
    void dialogUnitsOfTheTemplateFonts();
    void textsFitTheirControls_data();
    void textsFitTheirControls();
    void mainMenu_data();
    void mainMenu();
    void menuPromptsAndStatusTexts_data();
    void menuPromptsAndStatusTexts();
    void acceleratorTable();
    void sizeListAndDocumentStrings();
    void icons();
};

static void AddTemplateRows()
{
    QTest::addColumn<Language>("language");
    QTest::addColumn<int>("templateId");
    for (const Language language : {Language::English, Language::Japanese}) {
        const char* lang = language == Language::Japanese ? "ja" : "en";
        QTest::addRow("%s division", lang) << language << IDD_BUN_FORM;
        QTest::addRow("%s combining", lang) << language << IDD_KETSU_FORM;
        QTest::addRow("%s size", lang) << language << IDD_SIZE;
        QTest::addRow("%s about", lang) << language << IDD_ABOUTBOX;
    }
}

void TestResources::bothLanguagesHaveTheSameControls_data()
{
    QTest::addColumn<int>("templateId");
    QTest::newRow("division") << IDD_BUN_FORM;
    QTest::newRow("combining") << IDD_KETSU_FORM;
    QTest::newRow("size") << IDD_SIZE;
    QTest::newRow("about") << IDD_ABOUTBOX;
}

void TestResources::bothLanguagesHaveTheSameControls()
{
    QFETCH(int, templateId);
    const auto signature = [](const DialogTemplate& t) {
        QStringList controls;
        for (const ControlTemplate& control : t.controls)
            controls << QStringLiteral("%1 %2 %3 %4")
                            .arg(control.id)
                            .arg(QLatin1String(control.name))
                            .arg(int(control.kind))
                            .arg(control.style);
        return controls;
    };
    QStringList english = signature(LoadDialogTemplate(templateId, Language::English));
    const QStringList japanese = signature(LoadDialogTemplate(templateId, Language::Japanese));
    QVERIFY(!english.isEmpty());
    if (templateId == IDD_ABOUTBOX) {
        QCOMPARE(english.size(), japanese.size() + 1); // the English box's greeting, its last control
        english.removeLast();
    }
    QCOMPARE(japanese, english);

    // Every id but the labels' stands once in a template, and names itself.
    QSet<int> ids;
    for (const ControlTemplate& control : LoadDialogTemplate(templateId, Language::English).controls) {
        if (control.id == IDC_STATIC) {
            QCOMPARE(QLatin1String(control.name), QLatin1String("IDC_STATIC"));
            continue;
        }
        QVERIFY2(!ids.contains(control.id), control.name);
        ids.insert(control.id);
    }
}

void TestResources::builtControlsStandWhereTheTemplateSays_data()
{
    AddTemplateRows();
}

void TestResources::builtControlsStandWhereTheTemplateSays()
{
    QFETCH(Language, language);
    QFETCH(int, templateId);
    const DialogTemplate dialogTemplate = LoadDialogTemplate(templateId, language);
    QWidget dialog;
    const DialogUnits units = BuildDialog(dialogTemplate, &dialog);
    const QRect form(QPoint(0, 0), units.toPixels(dialogTemplate.size));
    const auto widgets = dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    QCOMPARE(widgets.size(), static_cast<qsizetype>(dialogTemplate.controls.size()));
    for (qsizetype i = 0; i < widgets.size(); ++i) {
        const ControlTemplate& control = dialogTemplate.controls[static_cast<std::size_t>(i)];
        const QWidget* widget = widgets.at(i);
        const QByteArray what = QByteArray(control.name) + ' ' + control.text.toUtf8();
        QVERIFY2(widget->inherits(KindClass(control.kind)), what);
        if (control.id != IDC_STATIC) {
            QCOMPARE(widget->objectName(), QString::fromLatin1(control.name));
            QCOMPARE(FindControl(&dialog, control.id), widget);
        }
        QCOMPARE(ShownText(widget), control.text);

        // Its place converted from dialog units, inside the form.
        const QRect pixels = units.toPixels(control.rect);
        QCOMPARE(widget->pos(), pixels.topLeft());
        if (control.kind == ControlKind::ComboBox)
            QCOMPARE(widget->width(), pixels.width()); // its height is the closed box's; the list opens below
        else if (control.kind == ControlKind::Icon)
            QCOMPARE(widget->size(), QSize(32, 32));
        else
            QCOMPARE(widget->size(), pixels.size());
        QVERIFY2(form.contains(widget->geometry()), what);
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

void TestResources::textsFitTheirControls_data()
{
    QTest::addColumn<Language>("language");
    QTest::addColumn<QString>("family"); // what the template font resolves to
    QTest::addColumn<QStringList>("cutTexts"); // the texts that are cut, by at most the measured pixels
    QTest::addColumn<int>("cutBy");
    // Liberation Mono has the widths of "Courier New": the cut of this label is the template's own.
    QTest::newRow("en") << Language::English << QStringLiteral("Liberation Mono")
                        << QStringList{QStringLiteral("extension for recombined file")} << 11;
    // Measured against the template: IPAPGothic fits every other Japanese text (VL PGothic cuts seven,
    // Noto Sans CJK JP six and is far taller); the closed size list lacks up to 17 pixels.
    QTest::newRow("ja") << Language::Japanese << QStringLiteral("IPAPGothic")
                        << InitialSizeItems() << 17;
}

void TestResources::textsFitTheirControls()
{
    QFETCH(Language, language);
    QFETCH(QString, family);
    QFETCH(QStringList, cutTexts);
    QFETCH(int, cutBy);
    for (const int id : {IDD_BUN_FORM, IDD_KETSU_FORM, IDD_SIZE, IDD_ABOUTBOX}) {
        const DialogTemplate dialogTemplate = LoadDialogTemplate(id, language);
        if (QFontInfo(DialogFont(dialogTemplate)).family() != family)
            QSKIP("the template font resolves to another family here");
        QWidget dialog;
        BuildDialog(dialogTemplate, &dialog);
        const QFontMetrics metrics(dialog.font());
        QList<QPair<QString, int>> room; // each text and the pixels its control leaves beside it
        const auto widgets = dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (QWidget* widget : widgets) {
            if (auto* list = qobject_cast<QComboBox*>(widget)) {
                list->addItems(InitialSizeItems());
                QStyleOptionComboBox option;
                option.initFrom(list);
                const QRect field =
                    list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list);
                for (const QString& item : InitialSizeItems())
                    room.append({item, field.width() - metrics.horizontalAdvance(item)});
            } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
                room.append({check->text(), check->width() - check->sizeHint().width()});
            } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
                const QString shown = QString(button->text()).remove(u'&');
                room.append({shown, button->width() - metrics.horizontalAdvance(shown)});
            } else if (auto* label = qobject_cast<QLabel*>(widget); label != nullptr && !label->text().isEmpty()) {
                for (const QString& line : QString(label->text()).remove(u'&').split(u'\n'))
                    room.append({line, label->width() - metrics.horizontalAdvance(line)});
            }
        }
        for (const auto& [text, pixels] : room) {
            if (cutTexts.contains(text))
                QVERIFY2(pixels >= -cutBy, qPrintable(QStringLiteral("%1: %2").arg(text).arg(pixels)));
            else
                QVERIFY2(pixels >= 0, qPrintable(QStringLiteral("%1: %2").arg(text).arg(pixels)));
        }
    }
}

void TestResources::mainMenu_data()
{
    QTest::addColumn<Language>("language");
    QTest::newRow("en") << Language::English;
    QTest::newRow("ja") << Language::Japanese;
}

void TestResources::mainMenu()
{
    QFETCH(Language, language);
    const auto ids = [](Language l) {
        QList<int> all;
        for (const PopupMenu& popup : LoadMainMenu(l))
            for (const MenuItem& item : popup.items)
                all << item.commandId;
        return all;
    };
    QCOMPARE(ids(language), ids(Language::English)); // the same items in the same places
    QCOMPARE(LoadMainMenu(language).size(), std::size_t{3});

    for (const PopupMenu& popup : LoadMainMenu(language)) {
        QVERIFY2(!QKeySequence::mnemonic(popup.text).isEmpty(), qPrintable(popup.text));
        for (const MenuItem& item : popup.items) {
            if (item.commandId == 0)
                continue; // a separator
            // Every item has an access key and a prompt in both languages.
            QVERIFY2(!QKeySequence::mnemonic(item.text).isEmpty(), qPrintable(item.text));
            QVERIFY2(!MenuPrompt(item.commandId, Language::English).isEmpty(), qPrintable(item.text));
            QVERIFY2(!MenuPrompt(item.commandId, Language::Japanese).isEmpty(), qPrintable(item.text));
            // The key shown beside an item is the accelerator of its command.
            const QString shownKey = item.text.section(QLatin1Char('\t'), 1);
            if (shownKey.isEmpty())
                continue;
            bool found = false;
            for (const Accelerator& accelerator : Accelerators())
                found |= accelerator.commandId == item.commandId &&
                         QKeySequence(accelerator.key) == QKeySequence(shownKey, QKeySequence::PortableText);
            QVERIFY2(found, qPrintable(item.text));
        }
    }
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
