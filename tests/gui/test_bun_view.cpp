// The division form on its own: base name following the file field, the four-item size list and its settings,
// browsing, and divisions started from the form.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "forms/bun_view.h"
#include "gui_test_support.h"
#include "res/resource_ids.h"
#include "ui/file_dialog.h"

using namespace pelk;
using namespace pelk::res;

namespace {

// Drives the division form without a main window: Form builds the view, runs its initial update by
// hand and finds its controls by resource id. A test stores settings first, since the initial
// update reads them, then fills the file field, clicks the execute button and checks the status
// line, the bars and the files on disk. Pieces go to the current directory, which the working
// directory created last has set. The click returns after the division has ended, so whatever must
// happen during it is prepared beforehand: AnswerNextBox for a modal question, PaintRecorder for
// repaints.
struct Form {
    CBUNView view;
    // Stored settings have to be in place before this runs, because the size list and its
    // selection are filled here. The view stays hidden; tests that need focus or paint events show
    // it themselves.
    Form() { view.OnInitialUpdate(); }

    CDropEdit* file() { return Control<CDropEdit>(&view, IDC_BUN_FILE); }
    CPathEdit* outName() { return Control<CPathEdit>(&view, IDC_OUTNAME); }
    QComboBox* sizes() { return Control<QComboBox>(&view, IDC_SIZE); }
    QCheckBox* makeBatch() { return Control<QCheckBox>(&view, IDC_MAKEBATCH); }
    QProgressBar* total() { return Control<QProgressBar>(&view, IDC_PROGRESS_TOTAL); }
    QProgressBar* piece() { return Control<QProgressBar>(&view, IDC_PROGRESS_PIECE); }
    QString status() { return Control<QLabel>(&view, IDC_STATUS)->text(); }
    // click() calls the form's handler directly, so the result can be checked on the next line. If
    // the handler opens a message box, its event loop runs inside this call.
    void divide() { Control<QPushButton>(&view, IDC_EXECUTE)->click(); }

    QStringList items()
    {
        QStringList texts;
        for (int i = 0; i < sizes()->count(); ++i)
            texts << sizes()->itemText(i);
        return texts;
    }
};

// What the next message box showed, answered by `answer` as soon as it is up (checked as the run loop turns).
struct ShownBox {
    QString text;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    // Set once a box has been answered, so a test can tell "no box came" from a box with empty
    // values.
    bool seen = false;
};

// Call this before the action that opens the box, since that action blocks until the box is
// closed. `shown` is captured by reference and must outlive the watch, which ends when it has
// answered a box.
void AnswerNextBox(ShownBox& shown, std::function<void(QMessageBox*)> answer)
{
    auto* watch = new QTimer;
    QObject::connect(watch, &QTimer::timeout, [watch, &shown, answer = std::move(answer)] {
        // Null while no modal widget is up, and the cast also gives null for a modal widget of
        // another kind; in both cases the timer simply tries again on its next turn.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible())
            return;
        // Stopped before answering, because the answer may let events run and the timer would then
        // fire again for the same box. deleteLater is used because the timer is still emitting the
        // signal that runs this lambda.
        watch->stop();
        watch->deleteLater();
        // Read before the answer, which closes the box. standardButton() turns the default push
        // button into its enum value for comparing.
        shown = {box->text(), box->standardButtons(),
                 box->standardButton(box->defaultButton()), true};
        answer(box);
    });
    // An interval of 0 fires on each turn of whichever event loop is running, including the one
    // the message box starts.
    watch->start(0);
}

// Counts the paints of a form's status line and bars, and what the status line showed in paints that came
// before the division wrote its info file, that is while the run was still going.
class PaintRecorder : public QObject {
public:
    // Create it after the form and before the division. `infoFile` must not exist yet, or no
    // status paint would count as made during the run.
    PaintRecorder(Form& form, QString infoFile)
        : m_label(Control<QLabel>(&form.view, IDC_STATUS))
        , m_infoFile(std::move(infoFile))
    {
        // The casts give the braced list one element type; a QLabel pointer and QProgressBar
        // pointers together would not deduce one.
        for (QWidget* widget : {static_cast<QWidget*>(m_label), static_cast<QWidget*>(form.total()),
                                static_cast<QWidget*>(form.piece())})
            widget->installEventFilter(this);
    }

    // Sees each event before the widget does, so the label's text here is what is about to be
    // painted. Returning false passes the event on; true would suppress the painting being
    // measured.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        // One counter for all three widgets, which is why the limit in the frame-rate test is
        // three paints per frame.
        ++paints;
        if (watched == m_label) {
            lastStatusPainted = m_label->text();
            if (!QFileInfo::exists(m_infoFile))
                statusPaintedDuringRun << lastStatusPainted;
        }
        return false;
    }

    int paints = 0;
    QStringList statusPaintedDuringRun;
    // Updated by later paints too, after the info file exists, so it can hold the final message
    // that statusPaintedDuringRun leaves out.
    QString lastStatusPainted;

private:
    QLabel* m_label;
    QString m_infoFile;
};

} // namespace

// Qt Test runs each private slot as a test, once for each row its _data slot adds, and calls
// init() before every one of those runs.
class TestBunView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The language is shared by the whole process and some tests leave it Japanese, so it is set
    // back here along with the settings and the prepared dialog answer.
    void init()
    {
        test::ClearSettings();
        SetCurrentLanguage(Language::English);
        FileDialog::clearNextFileName();
    }

    // The rows fix the rule: both kinds of slash separate folders, just the last dot after the
    // last separator cuts the name, and a path ending in a separator gives an empty base name.
    void baseNameFollowsEveryKeystroke_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("baseName");
        QTest::newRow("windows path") << QStringLiteral("C:\\data\\report.doc") << QStringLiteral("report");
        QTest::newRow("posix path") << QStringLiteral("/data/report.doc") << QStringLiteral("report");
        QTest::newRow("two dots") << QStringLiteral("archive.tar.gz") << QStringLiteral("archive.tar");
        QTest::newRow("dot in a folder only") << QStringLiteral("/sets.plk/photo") << QStringLiteral("photo");
        QTest::newRow("folder") << QStringLiteral("/data/") << QString();
    }
    void baseNameFollowsEveryKeystroke()
    {
        QFETCH(QString, typed);
        QFETCH(QString, baseName);
        Form form;
        // After each keystroke the base-name field shows what the field's text names so far.
        QStringList seen;
        for (const QChar c : typed) {
            QTest::keyClicks(form.file(), QString(c));
            seen << form.outName()->text();
        }
        QCOMPARE(seen.last(), baseName);
        // For "C:\data\report.doc" this is 8, so seen.at(10) is the base name after the eleventh
        // key, when the field reads "C:\data\rep". Rows without "rep" give -1 and skip the check.
        const int dataEnd = typed.indexOf(QStringLiteral("rep"));
        if (dataEnd > 0)
            QCOMPARE(seen.at(dataEnd + 2), QStringLiteral("rep")); // "...\rep" already shows "rep"
    }

    // An invalid QVariant means the setting is not written at all. `selected` is the expected list
    // index, with -1 for no selection.
    void sizeListHoldsFourItems_data()
    {
        QTest::addColumn<QVariant>("userSize");
        QTest::addColumn<QVariant>("size");
        QTest::addColumn<QString>("fourth");
        QTest::addColumn<int>("selected");
        QTest::newRow("defaults") << QVariant() << QVariant() << QStringLiteral("1") << 0;
        QTest::newRow("stored user size and index") << QVariant(1000000) << QVariant(3) << QStringLiteral("1000000")
                                                    << 3;
        QTest::newRow("720K stored") << QVariant() << QVariant(2) << QStringLiteral("1") << 2;
        // 4294967295 is the largest unsigned 32-bit number; it does not fit a signed int, so it
        // shows that the stored value is read without loss.
        QTest::newRow("largest user size") << QVariant(QStringLiteral("4294967295")) << QVariant(1)
                                           << QStringLiteral("4294967295") << 1;
        QTest::newRow("user size 0 shown as stored") << QVariant(0) << QVariant(0) << QStringLiteral("0") << 0;
        // An index outside 0 to 3 is not clamped to the nearest item: the list is left with
        // nothing selected.
        QTest::newRow("index beyond the list") << QVariant() << QVariant(7) << QStringLiteral("1") << -1;
        QTest::newRow("negative index") << QVariant() << QVariant(-1) << QStringLiteral("1") << -1;
        // Text that is no number counts as a missing setting, giving user size 1 and index 0,
        // whereas a stored 0 is kept as it is.
        QTest::newRow("unreadable values") << QVariant(QStringLiteral("big")) << QVariant(QStringLiteral("x"))
                                           << QStringLiteral("1") << 0;
    }
    void sizeListHoldsFourItems()
    {
        QFETCH(QVariant, userSize);
        QFETCH(QVariant, size);
        QFETCH(QString, fourth);
        QFETCH(int, selected);
        if (userSize.isValid())
            test::WriteSetting("USERSIZE", userSize);
        if (size.isValid())
            test::WriteSetting("SIZE", size);
        Form form;
        const QStringList expected{QStringLiteral("1.44M(1440000)"), QStringLiteral("1.25M(1250000)"),
                                   QStringLiteral("720K(720000)"), fourth};
        QCOMPARE(form.items(), expected);
        QCOMPARE(form.sizes()->currentIndex(), selected);

        // Renewing the document runs the initial update again: still four items, the selection restored.
        form.sizes()->setCurrentIndex(2);
        test::WriteSetting("USERSIZE", 2500);
        form.view.OnInitialUpdate();
        // The update has to replace the old items; appending to them would give eight.
        QCOMPARE(form.items().size(), 4);
        QCOMPARE(form.items().last(), QStringLiteral("2500"));
        // The index comes back from the stored SIZE, so moving the selection in code must not have
        // stored it. In the "largest user size" row it goes from 2 back to 1.
        QCOMPARE(form.sizes()->currentIndex(), selected);
    }

    void choosingASizeStoresItsIndex()
    {
        Form form;
        form.view.show();
        form.sizes()->setFocus();
        // Key presses count as the user's choice, which is what stores the index; two of them move
        // the selection from 0 over 1 to 2.
        QTest::keyClick(form.sizes(), Qt::Key_Down);
        QTest::keyClick(form.sizes(), Qt::Key_Down);
        QCOMPARE(form.sizes()->currentIndex(), 2);
        QCOMPARE(test::StoredSetting("SIZE").toInt(), 2);
        Form next; // the next start selects it again
        QCOMPARE(next.sizes()->currentIndex(), 2);
    }

    void divisionLeavesItsMessageAndBars_data()
    {
        QTest::addColumn<bool>("makeBatch");
        QTest::newRow("without batch file") << false;
        QTest::newRow("with batch file") << true;
    }
    void divisionLeavesItsMessageAndBars()
    {
        QFETCH(bool, makeBatch);
        test::WorkingDirectory sourceDir;
        // With no stored size the first item applies: 3,000,000 bytes give two pieces of 1,440,000
        // and a last one of 120,000, hence three steps on the total bar.
        const QString source = sourceDir.createFile(QStringLiteral("report.doc"), 3000000);
        test::WorkingDirectory output; // a typed path leaves the current directory where it was
        Form form;
        QTest::keyClicks(form.file(), source);
        form.makeBatch()->setChecked(makeBatch);
        form.divide();

        QCOMPARE(form.status(), QStringLiteral("finished"));
        QCOMPARE(form.total()->maximum(), 3);
        QCOMPARE(form.total()->value(), 3);
        QCOMPARE(form.piece()->maximum(), 2); // the last piece: 120,000 bytes, two blocks
        QCOMPARE(form.piece()->value(), 2);
        QCOMPARE(QFileInfo(output.filePath(QStringLiteral("report.001"))).size(), 1440000);
        QCOMPARE(QFileInfo(output.filePath(QStringLiteral("report.003"))).size(), 120000);
        QVERIFY(QFileInfo::exists(output.filePath(QStringLiteral("report.PLK"))));
        QCOMPARE(QFileInfo::exists(output.filePath(QStringLiteral("report.BAT"))), makeBatch);
        // The pieces belong in the current directory and not beside the source, which is why the
        // test uses two folders.
        QVERIFY(!QFileInfo::exists(sourceDir.filePath(QStringLiteral("report.001"))));
        QCOMPARE(form.file()->text(), source); // a division changes none of the inputs
    }

    // A division of thousands of one-byte pieces changes the displays tens of thousands of times: they are
    // painted during the run and the last state before the click returns, but at most once a frame.
    void displaysPaintDuringTheRunAtFrameRate()
    {
        // Index 3 selects the user size, here 1 byte, so the 3,000-byte source becomes 3,000
        // pieces.
        test::WriteSetting("USERSIZE", 1);
        test::WriteSetting("SIZE", 3);
        test::WorkingDirectory dir;
        const QString source = dir.createFile(QStringLiteral("many.bin"), 3000);
        Form form;
        form.view.show();
        // A window that is not exposed gets no paint events, and the recorder would have nothing
        // to count.
        QVERIFY(QTest::qWaitForWindowExposed(&form.view));
        form.file()->SetPath(QFile::encodeName(source));
        // Lets the repaints caused by filling the field happen now, before the recorder is
        // installed, so they are not counted against the run.
        QCoreApplication::processEvents();

        PaintRecorder recorder(form, dir.filePath(QStringLiteral("many.PLK")));
        QElapsedTimer clock;
        clock.start();
        form.divide();
        const qint64 elapsed = clock.elapsed();

        QCOMPARE(form.status(), QStringLiteral("finished"));
        // Fails if the form holds back its repaints until the division is over.
        QVERIFY(!recorder.statusPaintedDuringRun.isEmpty());
        // No events are processed between the click and this check, so the final state must have
        // been painted inside the click.
        QCOMPARE(recorder.lastStatusPainted, QStringLiteral("finished"));
        // Unthrottled, the three displays would paint thousands of times; the first and last states, and a
        // frame that falls due just as the run ends, come on top of the frames the run lasted.
        const qint64 frames = elapsed / 100 + 3;
        // Three displays, each allowed one paint per frame: a run of 250 ms gives 2 + 3 = 5 frames
        // and so at most 15 paints.
        QVERIFY2(recorder.paints <= 3 * frames,
                 qPrintable(QStringLiteral("%1 paints in %2 ms").arg(recorder.paints).arg(elapsed)));
    }

    void pieceSizeFollowsTheSelectedIndex_data()
    {
        QTest::addColumn<QVariant>("storedSize");
        QTest::addColumn<qint64>("firstPiece");
        QTest::newRow("user size read when dividing") << QVariant(3) << qint64(1000000);
        QTest::newRow("1.25M") << QVariant(1) << qint64(1250000);
        // Index 9 leaves the list without a selection, yet the division still runs, with the first
        // item's 1,440,000 bytes.
        QTest::newRow("no selection divides as the first item") << QVariant(9) << qint64(1440000);
    }
    void pieceSizeFollowsTheSelectedIndex()
    {
        QFETCH(QVariant, storedSize);
        QFETCH(qint64, firstPiece);
        test::WriteSetting("SIZE", storedSize);
        test::WorkingDirectory dir;
        // Larger than each size under test, so the first piece is a full one and its length shows
        // which size was used.
        const QString source = dir.createFile(QStringLiteral("movie.avi"), 2500000);
        Form form;
        test::WriteSetting("USERSIZE", 1000000); // stored after the list was filled: the division reads it now
        form.file()->SetPath(QFile::encodeName(source));
        form.divide();
        QCOMPARE(form.status(), QStringLiteral("finished"));
        QCOMPARE(QFileInfo(dir.filePath(QStringLiteral("movie.001"))).size(), firstPiece);
    }

    void refusalsReachTheStatusLine_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty field") << QString() << QStringLiteral("file not specified");
        QTest::newRow("missing file") << QStringLiteral("/nonexistent/x.doc") << QStringLiteral("no such file existing");
    }
    void refusalsReachTheStatusLine()
    {
        QFETCH(QString, path);
        QFETCH(QString, message);
        test::WorkingDirectory dir;
        Form form;
        form.file()->SetPath(QFile::encodeName(path));
        form.divide();
        QCOMPARE(form.status(), message);
        // A refused division must leave nothing behind in the current directory, neither a piece
        // nor an info file.
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    void browsingSetsTheFieldAndTheCurrentDirectory()
    {
        test::WorkingDirectory start;
        test::WorkingDirectory other;
        const QString chosen = other.createFile(QStringLiteral("movie.avi"), 10);
        // Creating `other` made it the current directory; going back to `start` makes the later
        // change by browsing visible.
        QDir::setCurrent(start.path());
        Form form;
        form.file()->SetPath("/before.doc");

        // An empty file name is how the prepared answer stands for a cancelled dialog.
        FileDialog::setNextFileName(QString()); // Cancel changes nothing
        form.view.OnRef();
        QCOMPARE(form.file()->text(), QStringLiteral("/before.doc"));
        QCOMPARE(QDir::currentPath(), start.path());

        FileDialog::setNextFileName(chosen);
        form.view.OnRef();
        QCOMPARE(form.file()->text(), chosen);
        QCOMPARE(form.outName()->text(), QStringLiteral("movie"));
        // Choosing a file in the dialog moves the current directory to its folder, unlike typing a
        // path, so a division after browsing writes beside the source.
        QCOMPARE(QDir::currentPath(), QFileInfo(chosen).absolutePath());
        // One filter whose description reads "*.*" and whose pattern takes names without a dot too.
        QCOMPARE(FileDialog::lastFilter(), QStringLiteral("*.* (*)"));
    }

    // photo.jpg's set is there when photo.png is divided into the same names: the form asks first, No the
    // default, and only Yes replaces that set.
    void anotherFilesSetIsReplacedOnlyOnYes_data()
    {
        QTest::addColumn<bool>("japanese");
        // The keys go to the box itself, so Enter tests its default button and Escape its way out;
        // both must count as No.
        QTest::addColumn<int>("answer"); // a key, or 0 for a click on Yes
        QTest::addColumn<bool>("replaced");
        QTest::newRow("No") << false << int(Qt::Key_N) << false;
        QTest::newRow("Enter takes the default, No") << false << int(Qt::Key_Return) << false;
        QTest::newRow("Escape") << false << int(Qt::Key_Escape) << false;
        QTest::newRow("Yes") << false << 0 << true;
        QTest::newRow("Japanese, Enter") << true << int(Qt::Key_Return) << false;
        QTest::newRow("Japanese, Yes") << true << 0 << true;
    }
    void anotherFilesSetIsReplacedOnlyOnYes()
    {
        QFETCH(bool, japanese);
        QFETCH(int, answer);
        QFETCH(bool, replaced);
        SetCurrentLanguage(japanese ? Language::Japanese : Language::English);
        test::WorkingDirectory sourceDir;
        // Divides into 1,440,000 and 560,000 bytes. The older set's second piece has 60,000, so
        // the length of photo.002 tells which set is on disk.
        const QString source = sourceDir.createFile(QStringLiteral("photo.png"), 2000000);
        test::WorkingDirectory output;
        output.createFile(QStringLiteral("photo.001"), 1440000);
        output.createFile(QStringLiteral("photo.002"), 60000);
        QFile info(output.filePath(QStringLiteral("photo.PLK")));
        QVERIFY(info.open(QIODevice::WriteOnly));
        // The first line names the source file and the second gives the number of pieces. The name
        // differs from photo.png, which is what makes the form ask.
        info.write("photo.jpg\r\n2\r\n");
        info.close();
        Form form;
        // Typed rather than browsed, so the current directory stays `output`, where the older set
        // lies.
        QTest::keyClicks(form.file(), source);

        ShownBox shown;
        // Armed before the click, because divide() does not return while the question is open.
        // `answer` is copied into the lambda, which runs later from the timer.
        AnswerNextBox(shown, [answer](QMessageBox* box) {
            if (answer == 0)
                box->button(QMessageBox::Yes)->click();
            else
                QTest::keyClick(box, static_cast<Qt::Key>(answer));
        });
        form.divide();

        // Checked first: without a box, the fields compared below would just hold their initial
        // values.
        QVERIFY(shown.seen);
        QCOMPARE(shown.text, japanese ? QString::fromUtf8("photo.PLK は別のファイル photo.jpg の分割セットです。\n"
                                                           "このファイルのセットで置き換えますか?")
                                      : QStringLiteral("photo.PLK holds the set of another file, photo.jpg.\n"
                                                       "Replace that set with this file's?"));
        QCOMPARE(shown.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(shown.defaultButton, QMessageBox::No);
        QVERIFY(info.open(QIODevice::ReadOnly));
        // The info file's first line shows whose set it describes: still photo.jpg after a
        // refusal, photo.png once replaced.
        QCOMPARE(info.readLine(), replaced ? QByteArray("photo.png\r\n") : QByteArray("photo.jpg\r\n"));
        QCOMPARE(QFileInfo(output.filePath(QStringLiteral("photo.002"))).size(), replaced ? 560000 : 60000);
        if (replaced)
            QCOMPARE(form.status(), japanese ? QString::fromUtf8("終了") : QStringLiteral("finished"));
        // Skipped when a check above fails, since those macros return from the test; init() sets
        // English again before the next run in any case.
        SetCurrentLanguage(Language::English);
    }

    void statusMessagesFollowTheLanguage()
    {
        SetCurrentLanguage(Language::Japanese);
        test::WorkingDirectory dir;
        Form form;
        // The field is still empty, so the division is refused at once and the status line shows
        // the Japanese form of "file not specified".
        form.divide();
        QCOMPARE(form.status(), QString::fromUtf8("ファイル名不明"));
    }
};

PELK_GUI_TEST_MAIN(TestBunView)
#include "test_bun_view.moc"
