// The piece-size dialog on its own, shown offscreen: what it opens with, what typing and pasting bring, and
// how OK reads the field. Its command in the main window has its own test.

#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>

#include "engine/messages/status_messages.h"
#include "forms/size_dlg.h"
#include "gui_test_support.h"
#include "res/resource_ids.h"
#include "ui/dialog_builder.h"
#include "ui/message_box.h"

using namespace pelk;

namespace {

// A recorded box is one string: a prefix, a bar, then the message. The message asks for a positive
// integer and is compared in full.
const QString kRefusal = QStringLiteral("PELK|") + QString::fromUtf8("正の整数を入力してください。");
// No row of the tests enters 77, so finding it in m_nUserSize after a test means that the field's
// text was never stored.
constexpr std::uint32_t kPrevious = 77;

// A dialog shown with kPrevious, active, with message boxes recorded instead of shown.
struct ShownDialog {
    CSizeDlg dialog{kPrevious};
    ShownDialog()
    {
        // Recording is switched on before the dialog is shown, so it covers every box that a
        // test's clicks can raise.
        MessageBox::setRecording(true);
        dialog.show();
        dialog.activateWindow();
    }
    // The switch is shared by the whole process, so it is put back here, also when a failed check
    // leaves the test function early.
    ~ShownDialog() { MessageBox::setRecording(false); }
    QLineEdit& field() { return dialog.sizeEdit(); }
    // click() emits its signal before it returns, so callers can check the dialog's state on the
    // next line.
    void ok() { Control<QPushButton>(&dialog, res::IDOK)->click(); }
};

} // namespace

class TestSizeDlg : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after every data row, so a Japanese row can't pass its language on to the
    // next test.
    void cleanup() { SetCurrentLanguage(Language::English); }

    void opensWithTheSizeAndTheFocusInTheField_data()
    {
        QTest::addColumn<bool>("japanese");
        QTest::addColumn<QString>("caption");
        QTest::newRow("English") << false << "Specify dize";
        QTest::newRow("Japanese") << true << QString::fromUtf8("サイズ指定");
    }

    void opensWithTheSizeAndTheFocusInTheField()
    {
        QFETCH(bool, japanese);
        QFETCH(QString, caption);
        // The language is set before the dialog is constructed, so the caption under test comes
        // from a dialog built in that language.
        SetCurrentLanguage(japanese ? Language::Japanese : Language::English);
        ShownDialog shown;
        // QApplication::focusWidget() is null while no window of the program is active, so the
        // focus check below needs this wait.
        QVERIFY(QTest::qWaitForWindowActive(&shown.dialog));
        QCOMPARE(shown.field().text(), QStringLiteral("77"));
        QCOMPARE(QApplication::focusWidget(), &shown.field());
        QCOMPARE(shown.dialog.windowTitle(), caption);
    }

    // Borrows the two language rows; the caption column stays unread here.
    void refusalTextIsJapaneseInEveryLanguage_data() { opensWithTheSizeAndTheFocusInTheField_data(); }

    void refusalTextIsJapaneseInEveryLanguage()
    {
        QFETCH(bool, japanese);
        SetCurrentLanguage(japanese ? Language::Japanese : Language::English);
        ShownDialog shown;
        shown.field().clear();
        shown.ok();
        // The whole list is compared: exactly one box, with the same text in both rows.
        QCOMPARE(MessageBox::recorded(), QStringList{kRefusal});
    }

    void okReadsTheField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<quint32>("size");
        QTest::newRow("number") << "2000000" << true << false << 2000000u;
        QTest::newRow("blank-padded") << " 2000000 " << true << false << 2000000u;
        QTest::newRow("plus sign") << "+1024" << true << false << 1024u;
        // The number exceeds 32 bits and is stored as the largest value that fits, 2^32 - 1 =
        // 4294967295.
        QTest::newRow("huge") << "123456789012345" << true << false << 4294967295u;
        // Zero differs from the refused rows: it is stored, replacing 77, yet the dialog stays
        // open and no box appears.
        QTest::newRow("zero stays open silently") << "0" << false << false << 0u;
        QTest::newRow("signed") << "-1" << false << true << kPrevious;
        QTest::newRow("empty") << "" << false << true << kPrevious;
        QTest::newRow("letters") << "abc" << false << true << kPrevious;
        QTest::newRow("digits and letters") << "12k" << false << true << kPrevious;
    }

    void okReadsTheField()
    {
        QFETCH(QString, text);
        QFETCH(bool, closes);
        QFETCH(bool, refused);
        QFETCH(quint32, size);
        ShownDialog shown;
        QVERIFY(QTest::qWaitForWindowActive(&shown.dialog));
        shown.field().setText(text); // as a paste brings it: typing takes digits only

        shown.ok();
        QCOMPARE(shown.dialog.isVisible(), !closes);
        // A QDialog's result starts as Rejected, so for a dialog still open this only says that it
        // was not accepted.
        QCOMPARE(shown.dialog.result(), closes ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QCOMPARE(shown.dialog.m_nUserSize, size);
        QCOMPARE(MessageBox::recorded(), refused ? QStringList{kRefusal} : QStringList());
        if (!closes) {
            QCOMPARE(shown.field().text(), text);
            QCOMPARE(QApplication::focusWidget(), &shown.field());
        }
        // After a refusal the whole text is selected, so the next key typed replaces it. In the
        // empty row both sides are empty.
        if (refused)
            QCOMPARE(shown.field().selectedText(), text);
    }

    void typingTakesDigitsOnlyWhilePasteTakesAnything()
    {
        ShownDialog shown;
        QVERIFY(QTest::qWaitForWindowActive(&shown.dialog));
        shown.field().clear();
        // Of these seven keys only 1, 2 and 3 get through; the letter, the blank and the signs are
        // dropped.
        QTest::keyClicks(&shown.field(), QStringLiteral("1a2 -3+"));
        QCOMPARE(shown.field().text(), QStringLiteral("123"));

        QGuiApplication::clipboard()->setText(QStringLiteral(" x-9 "));
        // With everything selected the paste replaces "123" instead of adding to it. The blanks at
        // both ends must survive too.
        shown.field().selectAll();
        QTest::keyClick(&shown.field(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(shown.field().text(), QStringLiteral(" x-9 "));
    }

    void enterPressesOk()
    {
        ShownDialog shown;
        QVERIFY(QTest::qWaitForWindowActive(&shown.dialog));
        shown.field().setText(QStringLiteral("4096"));
        QTest::keyClick(&shown.field(), Qt::Key_Return);
        QCOMPARE(shown.dialog.result(), int(QDialog::Accepted));
        QCOMPARE(shown.dialog.m_nUserSize, 4096u);
    }

    void cancelAndEscapeReadNothing_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Cancel button") << false;
        QTest::newRow("Esc") << true;
    }

    void cancelAndEscapeReadNothing()
    {
        QFETCH(bool, escape);
        ShownDialog shown;
        QVERIFY(QTest::qWaitForWindowActive(&shown.dialog));
        // 5000 would be accepted by OK, so if either way out read the field, m_nUserSize would no
        // longer be 77.
        shown.field().setText(QStringLiteral("5000"));
        if (escape)
            QTest::keyClick(&shown.field(), Qt::Key_Escape);
        else
            Control<QPushButton>(&shown.dialog, res::IDCANCEL)->click();
        QCOMPARE(shown.dialog.result(), int(QDialog::Rejected));
        // Rejected is also the result of a dialog never closed, so this check is what proves that
        // it did close.
        QVERIFY(!shown.dialog.isVisible());
        QCOMPARE(shown.dialog.m_nUserSize, kPrevious);
    }
};

PELK_GUI_TEST_MAIN(TestSizeDlg)
#include "test_size_dlg.moc"
