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
#include "res/menus.h"
#include "res/resource_ids.h"
#include "res/strings.h"
#include "ui/dialog_builder.h"
#include "ui/icons.h"
#include "ui/resource_text.h"

using namespace pelk;
using namespace pelk::res;

// Checks the program's resources in English and Japanese, first as plain data and then as the
// widgets, key sequences and images made from them. The helpers at the top turn that data into Qt
// types, so comparisons work on what the window shows. Most tests run once per language or per
// pair of language and template, and Language is declared as a metatype to serve as a column type
// in those rows. Tests of built dialogs call BuildDialog on a bare QWidget that is never shown and
// inspect its children. Tests that measure text skip themselves when the template font resolves to
// another family, because their pixel numbers hold for one font.
Q_DECLARE_METATYPE(pelk::Language)
Q_DECLARE_METATYPE(pelk::res::ControlKind)

namespace {

// res/ holds plain data; the checks read it as the window shows it.
QString Q(const std::string& text)
{
    // Texts go through QtText, the conversion under test in the window, so that the Japanese ones
    // are compared as characters rather than bytes.
    return QtText(text);
}

// Overload for lists such as InitialSizeItems(), which keeps their order.
QStringList Q(const std::vector<std::string>& texts)
{
    QStringList list;
    for (const std::string& text : texts)
        list << QtText(text);
    return list;
}

QKeyCombination Keys(const Accelerator& accelerator)
{
    return QtKeys(accelerator);
}

// Names the Qt class a control must be built as, for use with QObject::inherits().
const char* KindClass(const ControlTemplate& control)
{
    // Edit is the one kind that maps to two classes, so its Multiline style is tested before the
    // switch; a plain Edit falls through to QLineEdit.
    if (control.kind == ControlKind::Edit && (control.style & Multiline))
        return "QPlainTextEdit";
    switch (control.kind) {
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
    // Reached for a value outside the cases above. No class has an empty name, so inherits() then
    // fails the test.
    return "";
}

// Each class keeps its text behind a different accessor. QAbstractButton covers push buttons and
// check boxes alike.
QString ShownText(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->text();
    // Combo boxes, progress bars and multiline edits end here. The null string compares equal to
    // an empty one, so their template text has to be empty.
    return {};
}

} // namespace

// For each slot that has a partner ending in _data, Qt Test calls the partner first and then runs
// the slot once per row. Tests without one run once and loop over the languages themselves where
// needed.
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
    void menuPromptsAndPaneTexts_data();
    void menuPromptsAndPaneTexts();
    void acceleratorTable();
    void sizeListAndDocumentStrings();
    void icons();
};

// Shared rows for tests that need each template in each language: six templates times two
// languages make twelve rows.
static void AddTemplateRows()
{
    QTest::addColumn<Language>("language");
    QTest::addColumn<int>("templateId");
    for (const Language language : {Language::English, Language::Japanese}) {
        const char* lang = language == Language::Japanese ? "ja" : "en";
        // addRow formats the row's name, giving names such as "en division", so a failure tells
        // both language and template.
        QTest::addRow("%s division", lang) << language << IDD_BUN_FORM;
        QTest::addRow("%s combining", lang) << language << IDD_KETSU_FORM;
        QTest::addRow("%s size", lang) << language << IDD_SIZE;
        QTest::addRow("%s recovery", lang) << language << IDD_RECOVERY;
        QTest::addRow("%s details", lang) << language << IDD_DETAILS;
        QTest::addRow("%s about", lang) << language << IDD_ABOUTBOX;
    }
}

// Rows carry the template alone, because the test loads both languages and compares them with each
// other.
void TestResources::bothLanguagesHaveTheSameControls_data()
{
    QTest::addColumn<int>("templateId");
    QTest::newRow("division") << IDD_BUN_FORM;
    QTest::newRow("combining") << IDD_KETSU_FORM;
    QTest::newRow("size") << IDD_SIZE;
    QTest::newRow("recovery") << IDD_RECOVERY;
    QTest::newRow("details") << IDD_DETAILS;
    QTest::newRow("about") << IDD_ABOUTBOX;
}

void TestResources::bothLanguagesHaveTheSameControls()
{
    QFETCH(int, templateId);
    // Flattens each control to one string of id, name, kind and style. Text and rectangle are left
    // out, since those may differ between languages.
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
    // Not const, because the about box loses its last entry below before the lists are compared.
    QStringList english = signature(LoadDialogTemplate(templateId, Language::English));
    const QStringList japanese = signature(LoadDialogTemplate(templateId, Language::Japanese));
    // Two empty lists would compare equal, so a template without controls has to fail here.
    QVERIFY(!english.isEmpty());
    if (templateId == IDD_ABOUTBOX) {
        QCOMPARE(english.size(), japanese.size() + 1); // the English box's greeting, its last control
        english.removeLast();
    }
    // The lists are compared in order: the same controls at different positions fail too, and
    // position decides the tab order.
    QCOMPARE(japanese, english);

    // Every id but the labels' stands once in a template, and names itself.
    QSet<int> ids;
    for (const ControlTemplate& control : LoadDialogTemplate(templateId, Language::English).controls) {
        // Labels share IDC_STATIC, so they are left out of the uniqueness check and only their
        // name is compared.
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
    // Returns the conversion from dialog units to pixels that belongs to this template, so
    // expected and actual positions rest on the same factors.
    const DialogUnits units = BuildDialog(dialogTemplate, &dialog);
    const QRect form(QPoint(0, 0), units.toPixels(dialogTemplate.size));
    // Direct children only: a combo box or a multiline edit has child widgets of its own, which
    // would upset the count. Children come in the order of their creation, and the loop relies on
    // this to pair widget i with control i.
    const auto widgets = dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // Must hold before the loop, which indexes the template's controls by widget position.
    QCOMPARE(widgets.size(), static_cast<qsizetype>(dialogTemplate.controls.size()));
    for (qsizetype i = 0; i < widgets.size(); ++i) {
        const ControlTemplate& control = dialogTemplate.controls[static_cast<std::size_t>(i)];
        const QWidget* widget = widgets.at(i);
        // Labels share one name, so the text is added to tell them apart in a failure message.
        const QByteArray what = QByteArray(control.name) + ' ' + Q(control.text).toUtf8();
        QVERIFY2(widget->inherits(KindClass(control)), what);
        // With a shared id FindControl could not single out one label, so lookup and object name
        // are checked for the other controls.
        if (control.id != IDC_STATIC) {
            QCOMPARE(widget->objectName(), QString::fromLatin1(control.name));
            QCOMPARE(FindControl(&dialog, control.id), widget);
        }
        QCOMPARE(ShownText(widget), Q(control.text));

        // Its place converted from dialog units, inside the form.
        const QRect pixels = units.toPixels(control.rect);
        // Position is checked for each kind of control; the size rule depends on the kind.
        QCOMPARE(widget->pos(), pixels.topLeft());
        if (control.kind == ControlKind::ComboBox)
            QCOMPARE(widget->width(), pixels.width()); // its height is the closed box's; the list opens below
        else if (control.kind == ControlKind::Icon)
            QCOMPARE(widget->size(), QSize(32, 32));
        else
            QCOMPARE(widget->size(), pixels.size());
        // Uses the widget's real geometry and not the template's rectangle, so the height a combo
        // box has when closed counts.
        QVERIFY2(form.contains(widget->geometry()), what);
    }
}

void TestResources::templateFrames_data()
{
    // One row for each template and language with its frame data written out by hand, so an
    // accidental change in the resources shows up here.
    QTest::addColumn<Language>("language");
    QTest::addColumn<int>("templateId");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("font");
    QTest::addColumn<int>("points");
    const QString courier = QStringLiteral("Courier New");
    const QString gothic = QString::fromUtf8("ＭＳ Ｐゴシック");
    // An empty caption marks a form that sits inside the main window; the test derives the
    // expected childForm from it. Size is in dialog units.
    QTest::newRow("en division") << Language::English << IDD_BUN_FORM << QSize(213, 115) << QString() << courier << 8;
    QTest::newRow("ja division") << Language::Japanese << IDD_BUN_FORM << QSize(171, 126) << QString() << gothic << 9;
    QTest::newRow("en combining") << Language::English << IDD_KETSU_FORM << QSize(213, 115) << QString() << courier
                                  << 8;
    QTest::newRow("ja combining") << Language::Japanese << IDD_KETSU_FORM << QSize(171, 126) << QString() << gothic
                                  << 9;
    // From here on each row has a caption and is therefore expected not to be a child form.
    QTest::newRow("en size") << Language::English << IDD_SIZE << QSize(187, 45) << QStringLiteral("Specify dize")
                             << courier << 8;
    QTest::newRow("ja size") << Language::Japanese << IDD_SIZE << QSize(187, 45) << QString::fromUtf8("サイズ指定")
                             << gothic << 9;
    QTest::newRow("en recovery") << Language::English << IDD_RECOVERY << QSize(187, 54)
                                 << QStringLiteral("Recovery files") << courier << 8;
    QTest::newRow("ja recovery") << Language::Japanese << IDD_RECOVERY << QSize(187, 54)
                                 << QString::fromUtf8("リカバリファイル") << gothic << 9;
    QTest::newRow("en details") << Language::English << IDD_DETAILS << QSize(254, 143)
                                << QStringLiteral("Set details") << courier << 8;
    QTest::newRow("ja details") << Language::Japanese << IDD_DETAILS << QSize(254, 143)
                                << QString::fromUtf8("セットの詳細") << gothic << 9;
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
    // The template stores its size in its own type, in dialog units; it is rebuilt as a QSize for
    // comparison, with no conversion to pixels.
    QCOMPARE(QSize(dialogTemplate.size.width, dialogTemplate.size.height), size);
    QCOMPARE(Q(dialogTemplate.caption), caption);
    QCOMPARE(Q(dialogTemplate.fontFamily), font);
    QCOMPARE(dialogTemplate.pointSize, points);
    // Forms have no caption and dialogs have one, so the flag must be true exactly when the
    // caption is empty.
    QCOMPARE(dialogTemplate.childForm, caption.isEmpty());
}

void TestResources::tabOrder_data()
{
    QTest::addColumn<Language>("language");
    QTest::addColumn<int>("templateId");
    QTest::addColumn<QStringList>("order");
    // Expected stops by object name, in tab order. Both languages use the same lists, as their
    // templates hold the same controls in the same order.
    const QStringList division{QStringLiteral("IDC_BUN_FILE"), QStringLiteral("IDC_REF"),
                               QStringLiteral("IDC_OUTNAME"), QStringLiteral("IDC_SIZE"),
                               QStringLiteral("IDC_MAKEBATCH"), QStringLiteral("IDC_EXECUTE")};
    const QStringList combining{QStringLiteral("IDC_KETSU_FILE"), QStringLiteral("IDC_REF"),
                                QStringLiteral("IDC_OUTNAME"), QStringLiteral("IDC_EXECUTE")};
    // The buttons come before the input field here: tab order follows the template, not the place
    // on screen.
    const QStringList size{QStringLiteral("IDOK"), QStringLiteral("IDCANCEL"), QStringLiteral("IDC_USERSIZE")};
    for (const Language language : {Language::English, Language::Japanese}) {
        const char* lang = language == Language::Japanese ? "ja" : "en";
        QTest::addRow("%s division", lang) << language << IDD_BUN_FORM << division;
        QTest::addRow("%s combining", lang) << language << IDD_KETSU_FORM << combining;
        QTest::addRow("%s size", lang) << language << IDD_SIZE << size;
        QTest::addRow("%s recovery", lang)
            << language << IDD_RECOVERY
            << QStringList{QStringLiteral("IDOK"), QStringLiteral("IDCANCEL"), QStringLiteral("IDC_RECOVERY")};
        QTest::addRow("%s details", lang)
            << language << IDD_DETAILS << QStringList{QStringLiteral("IDC_DETAILS"), QStringLiteral("IDOK")};
        QTest::addRow("%s about", lang) << language << IDD_ABOUTBOX << QStringList{QStringLiteral("IDOK")};
    }
}

// Builds the dialog and walks Qt's focus chain from the expected first stop, taking one stop for
// each expected name. For the size box that must give IDOK, IDCANCEL, IDC_USERSIZE.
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
    // Without this check a misspelt or missing first control would crash the walk below.
    QVERIFY(widget != nullptr);
    for (int i = 0; i < order.size(); ++i) {
        reached << widget->objectName();
        // Steps at least once, then passes over widgets that take no focus. The chain is a ring
        // that also contains the dialog, so stopping there keeps the loop from running forever
        // when nothing else takes focus.
        do {
            widget = widget->nextInFocusChain();
        } while (widget->focusPolicy() == Qt::NoFocus && widget != &dialog);
    }
    // An unexpected stop in between shifts the later names, so it shows as a difference here.
    QCOMPARE(reached, order);

    // A label's access key moves the focus to the next control in tab order.
    const auto labels = dialog.findChildren<QLabel*>();
    for (const QLabel* label : labels) {
        // A single "&" marks an access key, while "&&" draws an ampersand, so texts containing the
        // pair are passed over. Qt sends a label's access key to its buddy; without a buddy that
        // accepts focus the key would do nothing.
        if (label->text().contains(QLatin1Char('&')) && !label->text().contains(QStringLiteral("&&")))
            QVERIFY2(label->buddy() != nullptr && label->buddy()->focusPolicy() != Qt::NoFocus,
                     qPrintable(label->text()));
    }
}

void TestResources::dialogUnitsOfTheTemplateFonts_data()
{
    QTest::addColumn<Language>("language");
    QTest::addColumn<QString>("family");
    // The size of the dividing form in pixels. The English row fits the usual rule of a quarter of
    // the character width and an eighth of its height: 213 * 7 / 4 = 372.75 gives 373, and 115 *
    // 12 / 8 = 172.5 gives 173.
    QTest::addColumn<QSize>("pixels");
    // Measured at 96 dpi with the fonts the substitutions resolve to.
    QTest::newRow("en") << Language::English << QStringLiteral("Liberation Mono") << QSize(373, 173);
    // By the same rule with a character of 7 by 13 pixels, 171 * 7 / 4 = 299.25 gives 299 and 126
    // * 13 / 8 = 204.75 gives 205.
    QTest::newRow("ja") << Language::Japanese << QStringLiteral("IPAPGothic") << QSize(299, 205);
}

void TestResources::dialogUnitsOfTheTemplateFonts()
{
    QFETCH(Language, language);
    QFETCH(QString, family);
    QFETCH(QSize, pixels);
    const DialogTemplate dialogTemplate = LoadDialogTemplate(IDD_BUN_FORM, language);
    const QFont font = DialogFont(dialogTemplate);
    // QFontInfo reports the font really used, whereas QFont::family() would repeat the requested
    // name. QSKIP leaves just this row, so the other language is still measured.
    if (QFontInfo(font).family() != family)
        QSKIP("the template font resolves to another family here");
    QCOMPARE(DialogUnits::ForFont(font).toPixels(dialogTemplate.size), pixels);
}

void TestResources::textsFitTheirControls_data()
{
    QTest::addColumn<Language>("language");
    QTest::addColumn<QString>("family"); // what the template font resolves to
    // Texts listed here may be too wide by up to cutBy pixels; any other text has to fit
    // completely.
    QTest::addColumn<QStringList>("cutTexts"); // the texts that are cut, by at most the measured pixels
    QTest::addColumn<int>("cutBy");
    // Liberation Mono has the widths of "Courier New": the cut of this label is the template's own.
    QTest::newRow("en") << Language::English << QStringLiteral("Liberation Mono")
                        << QStringList{QStringLiteral("extension for recombined file")} << 11;
    // Measured against the template: IPAPGothic fits every other Japanese text (VL PGothic cuts seven,
    // Noto Sans CJK JP six and is far taller); the closed size list lacks up to 17 pixels.
    QTest::newRow("ja") << Language::Japanese << QStringLiteral("IPAPGothic")
                        << Q(InitialSizeItems()) << 17;
}

// Measures each text with the dialog's font and compares it with the width of its control. All
// measurements of a template are collected first and judged together afterwards.
void TestResources::textsFitTheirControls()
{
    QFETCH(Language, language);
    QFETCH(QString, family);
    QFETCH(QStringList, cutTexts);
    QFETCH(int, cutBy);
    // The recovery and details boxes are not measured here.
    for (const int id : {IDD_BUN_FORM, IDD_KETSU_FORM, IDD_SIZE, IDD_ABOUTBOX}) {
        const DialogTemplate dialogTemplate = LoadDialogTemplate(id, language);
        // Fonts are checked per template, but a skip ends the whole row, including the templates
        // still to come.
        if (QFontInfo(DialogFont(dialogTemplate)).family() != family)
            QSKIP("the template font resolves to another family here");
        QWidget dialog;
        BuildDialog(dialogTemplate, &dialog);
        // Read after BuildDialog, so that it is the font the finished dialog carries.
        const QFontMetrics metrics(dialog.font());
        // A negative number means that the text is cut: a 66 pixel text in a 60 pixel control
        // gives -6.
        QList<QPair<QString, int>> room; // each text and the pixels its control leaves beside it
        const auto widgets = dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (QWidget* widget : widgets) {
            if (auto* list = qobject_cast<QComboBox*>(widget)) {
                list->addItems(Q(InitialSizeItems()));
                QStyleOptionComboBox option;
                option.initFrom(list);
                // Asks the style for the part of the closed box where the text is drawn; the full
                // width would also count the frame and the arrow.
                const QRect field =
                    list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list);
                for (const QString& item : Q(InitialSizeItems()))
                    room.append({item, field.width() - metrics.horizontalAdvance(item)});
            } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
                // The size hint includes the indicator and its spacing beside the text, so it is
                // compared with the full width.
                room.append({check->text(), check->width() - check->sizeHint().width()});
            } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
                // The "&" of an access key is not drawn and must not be measured. It is removed
                // from a copy, which leaves the button's own text unchanged.
                const QString shown = QString(button->text()).remove(u'&');
                room.append({shown, button->width() - metrics.horizontalAdvance(shown)});
            } else if (auto* label = qobject_cast<QLabel*>(widget); label != nullptr && !label->text().isEmpty()) {
                // Each line of a label has to fit by itself; measuring the text as one line would
                // add their widths together. Labels without text, such as icons, have been left
                // out.
                for (const QString& line : QString(label->text()).remove(u'&').split(u'\n'))
                    room.append({line, label->width() - metrics.horizontalAdvance(line)});
            }
        }
        for (const auto& [text, pixels] : room) {
            // For the English label with a cutBy of 11, -11 passes and -12 fails. A text not
            // listed already fails at -1.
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
    // Collects the command ids of all popups in one list. Separators stay in as 0, so a moved
    // separator is noticed as well.
    const auto ids = [](Language l) {
        QList<int> all;
        for (const PopupMenu& popup : LoadMainMenu(l))
            for (const MenuItem& item : popup.items)
                all << item.commandId;
        return all;
    };
    QCOMPARE(ids(language), ids(Language::English)); // the same items in the same places
    // The list above does not show where one popup ends, so the number of popups is checked
    // separately.
    QCOMPARE(LoadMainMenu(language).size(), std::size_t{3});

    for (const PopupMenu& popup : LoadMainMenu(language)) {
        // mnemonic() gives an empty sequence for a text without a marked letter.
        QVERIFY2(!QKeySequence::mnemonic(Q(popup.text)).isEmpty(), qPrintable(Q(popup.text)));
        for (const MenuItem& item : popup.items) {
            if (item.commandId == 0)
                continue; // a separator
            // Every item has an access key and a prompt in both languages.
            QVERIFY2(!QKeySequence::mnemonic(Q(item.text)).isEmpty(), qPrintable(Q(item.text)));
            // Both languages are asked for in either row, so a prompt missing in one shows up
            // whichever menu is being read.
            QVERIFY2(!Q(MenuPrompt(item.commandId, Language::English)).isEmpty(), qPrintable(Q(item.text)));
            QVERIFY2(!Q(MenuPrompt(item.commandId, Language::Japanese)).isEmpty(), qPrintable(Q(item.text)));
            // The key shown beside an item is the accelerator of its command.
            const QString shownKey = Q(item.text).section(QLatin1Char('\t'), 1);
            // The key follows a tab in the item's text: "Open\tCtrl+O" would yield "Ctrl+O", and a
            // text without a tab yields nothing to check.
            if (shownKey.isEmpty())
                continue;
            // Both sides are compared as key sequences and not as strings, so spelling differences
            // do not matter. PortableText keeps the parsing independent of the system's language.
            bool found = false;
            for (const Accelerator& accelerator : Accelerators())
                found |= accelerator.commandId == item.commandId &&
                         QKeySequence(Keys(accelerator)) == QKeySequence(shownKey, QKeySequence::PortableText);
            QVERIFY2(found, qPrintable(Q(item.text)));
        }
    }
}

void TestResources::menuPromptsAndPaneTexts_data()
{
    // Reuses the language rows of mainMenu, so both tests cover the same languages.
    mainMenu_data();
}

void TestResources::menuPromptsAndPaneTexts()
{
    QFETCH(Language, language);
    // Starts empty for each row: prompts must differ within one language, while the two languages
    // are not compared.
    QSet<QString> prompts;
    for (const PopupMenu& popup : LoadMainMenu(language)) {
        for (const MenuItem& item : popup.items) {
            if (item.commandId == 0)
                continue;
            // "prompt\ntip": the message pane shows the prompt, as plain text, while the item is highlighted.
            const QStringList fields = Q(LoadString(item.commandId, language)).split(u'\n');
            // The size is tested first, since the other conditions index both fields.
            QVERIFY2(fields.size() == 2 && !fields[0].isEmpty() && !fields[1].isEmpty(), qPrintable(Q(item.text)));
            // MenuPrompt must return the part before the line break, without the tip.
            QCOMPARE(Q(MenuPrompt(item.commandId, language)), fields[0]);
            // Plain text gives "&" and tab no special meaning, so the pane would show them as they
            // are.
            QVERIFY2(!fields[0].contains(u'&') && !fields[0].contains(u'\t'), qPrintable(fields[0]));
            // Two items with one prompt would leave the user unable to tell them apart.
            QVERIFY2(!prompts.contains(fields[0]), qPrintable(fields[0]));
            prompts.insert(fields[0]);
        }
    }
    // The idle text and the lock-key panes: one line each, each its own.
    QSet<QString> panes;
    for (const int id : {IDS_IDLEMESSAGE, ID_INDICATOR_KANA, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL}) {
        const QString text = Q(LoadString(id, language));
        // The text doubles as the failure message, and the set collects the texts seen so far to
        // find repeats.
        QVERIFY2(!text.isEmpty() && !text.contains(u'\n') && !panes.contains(text), qPrintable(text));
        panes.insert(text);
    }
    // The framework's own texts exist once, in Japanese, and read the same in both languages.
    for (const int id : {IDS_FRAMEWORK_OPENFILE, IDS_FRAMEWORK_SAVEFILE, IDS_FRAMEWORK_ALLFILTER,
                         IDS_FRAMEWORK_UNTITLED, IDS_FRAMEWORK_PARSE_UINT}) {
        QVERIFY2(!Q(LoadString(id, language)).isEmpty(), qPrintable(QString::number(id)));
        // Trivially true in the Japanese row; in the English row it shows that the lookup gives
        // the Japanese text.
        QCOMPARE(Q(LoadString(id, language)), Q(LoadString(id, Language::Japanese)));
    }
    // An id without a string must give an empty text and not an error, both here and for prompts.
    QCOMPARE(Q(LoadString(4711, language)), QString());
    QCOMPARE(Q(MenuPrompt(4711, language)), QString());
}

void TestResources::acceleratorTable()
{
    // Accelerators seen so far, as key combinations. Ctrl+O and Alt+O count as different keys.
    QList<QKeyCombination> keys;
    for (const Accelerator& accelerator : Accelerators()) {
        const QString shown = QKeySequence(Keys(accelerator)).toString(QKeySequence::PortableText);
        QVERIFY2(accelerator.commandId != 0, qPrintable(shown));
        // A key runs one command.
        QVERIFY2(!keys.contains(Keys(accelerator)), qPrintable(shown));
        keys << Keys(accelerator);
        // The table comes before the focused field: a key that types a character needs Ctrl or Alt.
        const bool character = Keys(accelerator).key() < Qt::Key_Escape;
        // In Qt's numbering the printable keys lie below Key_Escape and keys such as F1 or Delete
        // above it. Shift alone does not satisfy the test, because Shift with a letter still types
        // a character.
        QVERIFY2(!character || (Keys(accelerator).keyboardModifiers() & (Qt::ControlModifier | Qt::AltModifier)),
                 qPrintable(shown));
    }

    for (const Language language : {Language::English, Language::Japanese}) {
        // The table also comes before access keys: it must take none of the menu bar's or a form's.
        QList<QKeySequence> accessKeys;
        // mnemonic() yields an Alt combination such as Alt+F, the same form an accelerator has, so
        // both can be compared directly. Texts without an access key add an empty sequence, which
        // equals no real key.
        for (const PopupMenu& popup : LoadMainMenu(language))
            accessKeys << QKeySequence::mnemonic(Q(popup.text));
        // Both forms are included, as either can be the visible one when a key is pressed.
        for (const int form : {IDD_BUN_FORM, IDD_KETSU_FORM})
            for (const ControlTemplate& control : LoadDialogTemplate(form, language).controls)
                if (!(control.style & NoPrefix))
                    accessKeys << QKeySequence::mnemonic(Q(control.text));
        // Alt+1 and Alt+2 switch the mode, for instance, so neither digit may be the access key of
        // a popup or of a form's control.
        for (const Accelerator& accelerator : Accelerators())
            QVERIFY2(!accessKeys.contains(QKeySequence(Keys(accelerator))),
                     qPrintable(QKeySequence(Keys(accelerator)).toString(QKeySequence::PortableText)));

        // A menu item shows a key exactly when its command has one (mainMenu checks that it is that key).
        for (const PopupMenu& popup : LoadMainMenu(language)) {
            for (const MenuItem& item : popup.items) {
                if (item.commandId == 0)
                    continue;
                // Accelerators are searched by command alone here; several keys for one command
                // would be accepted.
                bool hasKey = false;
                for (const Accelerator& accelerator : Accelerators())
                    hasKey |= accelerator.commandId == item.commandId;
                // Works in both directions: a key shown without an accelerator fails, and so does
                // an accelerator that the menu does not show.
                QVERIFY2(hasKey == !Q(item.text).section(u'\t', 1).isEmpty(), qPrintable(Q(item.text)));
            }
        }
    }
}

void TestResources::sizeListAndDocumentStrings()
{
    // Order matters, because the list is shown as given. The extra parentheses keep the macro from
    // splitting the initialiser at its commas.
    QCOMPARE(Q(InitialSizeItems()), (QStringList{QStringLiteral("1.44M(1440000)"), QStringLiteral("1.25M(1250000)"),
                                              QStringLiteral("720K(720000)")}));
    // Seven fields separated by line breaks, three of them empty. The empty ones keep the later
    // fields in position, so the whole string is compared and not just its words.
    const QString documentStrings = QStringLiteral("PELK\n\nPELK\n\n\nPELK.Document\nPELK Document");
    QCOMPARE(Q(LoadString(IDR_MAINFRAME, Language::English)), documentStrings);
    QCOMPARE(Q(LoadString(IDR_MAINFRAME, Language::Japanese)), documentStrings);
}

void TestResources::icons()
{
    const QIcon application = ApplicationIcon();
    // Both sizes have to be present as images of their own; a request for a missing size would
    // otherwise be met from another one.
    QVERIFY(application.availableSizes().contains(QSize(32, 32)));
    QVERIFY(application.availableSizes().contains(QSize(16, 16)));
    const QImage document(QStringLiteral(":/pelk/icons/document32.xpm")); // in the resources ApplicationIcon() loaded
    // The three images go through the same pixel checks; the document icon is last, which the size
    // check below relies on.
    const QList<QImage> images{application.pixmap(32, 32).toImage(), application.pixmap(16, 16).toImage(), document};
    // A path that cannot be loaded gives a null image of size 0 by 0, so this also proves that the
    // resource exists.
    QCOMPARE(images.back().size(), QSize(32, 32));
    // Looks at each pixel once to find transparency and to count the distinct visible colours.
    for (const QImage& image : images) {
        QSet<QRgb> colours;
        bool transparent = false;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                // Fully transparent pixels are left out of the count, because their colour is not
                // seen.
                if (qAlpha(pixel) == 0)
                    transparent = true;
                else
                    colours.insert(pixel);
            }
        }
        // An image that lost its mask would be opaque everywhere and fail here.
        QVERIFY(transparent);
        // Fewer than 3 colours points to a blank or badly loaded image. More than 16 would appear
        // if smooth scaling or blending had mixed new shades into it.
        QVERIFY2(colours.size() >= 3 && colours.size() <= 16, qPrintable(QString::number(colours.size())));
    }
}

// As the class is defined here and not in a header, its moc output has to be included after it.
PELK_GUI_TEST_MAIN(TestResources)
#include "test_resources.moc"
