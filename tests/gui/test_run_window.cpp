// The whole window during a division slowed by delayed copies: it paints and takes no input until the run
// ends; a close request or SIGINT, SIGTERM or SIGHUP stops the run, and the window then closes through its
// close path, storing its position. Idle, the signals close it the same way.

#include <csignal>
#include <functional>

#include <unistd.h>

#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QWindow>

#include "engine/messages/status_messages.h"
#include "platform/interruption.h"
#include "program_fixture.h"
#include "shell/interrupt_watch.h"
#include "slowed_syscalls.h"

#ifdef PELK_TEST_HAVE_X11
#include <X11/Xlib.h>
#endif

using namespace pelk;
using namespace pelk::res;
using pelk::test::Program;

namespace {

constexpr qint64 kPieceSize = 1440000;
constexpr int kPieces = 30;
// Each piece takes two copies (1 MiB and the rest): the run lasts at least 0.4 s per piece a writer takes.
constexpr int kCopyDelayMicroseconds = 200000;

QString Message(MessageId id)
{
    return QString::fromStdString(LoadStatusMessage(id));
}

// Every entry of a folder, hidden ones too, with its bytes.
QMap<QString, QByteArray> FolderContent(const QString& path)
{
    QMap<QString, QByteArray> content;
    const QDir dir(path);
    const auto names = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        QFile file(dir.filePath(name));
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
        content.insert(name, QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
    }
    return content;
}

// Runs `action` once, from the event loop, when the status line is first painted showing a piece's name:
// the run has visibly begun writing.
class WhenWriting : public QObject {
public:
    WhenWriting(QLabel* status, std::function<void()> action) : m_status(status), m_action(std::move(action))
    {
        status->installEventFilter(this);
    }
    bool happened() const { return m_happened; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_happened && m_status->text().startsWith(QStringLiteral("big."))) {
            m_happened = true;
            QMetaObject::invokeMethod(this, m_action, Qt::QueuedConnection);
        }
        return false;
    }

private:
    QLabel* m_status;
    std::function<void()> m_action;
    bool m_happened = false;
};

// Delivers a drop of `path` to `edit` as the window system does.
void Drop(QWidget* edit, const QString& path)
{
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &drop);
}

// Asks the window to close as the window manager does for its close box and Alt+F4: WM_DELETE_WINDOW under
// X, the platform's close request elsewhere.
void RequestClose(QWidget* window)
{
#ifdef PELK_TEST_HAVE_X11
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    const bool onX = x11 != nullptr && QGuiApplication::platformName() == QStringLiteral("xcb");
    if (Display* display = onX ? x11->display() : nullptr) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = static_cast<Window>(window->winId());
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
        XFlush(display);
        return;
    }
#endif
    window->windowHandle()->close();
}

// A window in a folder of its own, its copies slowed, ready to divide a source of kPieces pieces or, in
// combining mode, to join a set of as many.
struct SlowRun {
    test::WorkingDirectory dir;
    test::SlowedCopies slowed{kCopyDelayMicroseconds};
    Program program;
    bool joining;
    QString source;

    explicit SlowRun(bool join = false) : joining(join)
    {
        // Sparse files: cheap to make, read back as zeros.
        source = dir.filePath(QStringLiteral("big.bin"));
        if (!joining) {
            QFile file(source);
            if (file.open(QIODevice::WriteOnly))
                file.resize(kPieceSize * kPieces);
            program.bun()->fileEdit().SetPath(QFile::encodeName(source));
        } else {
            for (int n = 1; n <= kPieces; ++n) {
                QFile piece(dir.filePath(QStringLiteral("big.%1").arg(n, 3, 10, QLatin1Char('0'))));
                if (piece.open(QIODevice::WriteOnly))
                    piece.resize(kPieceSize);
            }
            QFile info(dir.filePath(QStringLiteral("big.PLK")));
            if (info.open(QIODevice::WriteOnly))
                info.write("big.bin\r\n" + QByteArray::number(kPieces) + "\r\n");
            info.close();
            program.frame()->executeCommand(ID_VIEW_KETSU);
            program.ketsu()->fileEdit().SetPath(QFile::encodeName(info.fileName()));
        }
        program.frame()->move(40, 30);
    }
    CRunFormView* form() const { return joining ? static_cast<CRunFormView*>(program.ketsu()) : program.bun(); }
    QLabel* status() const { return Control<QLabel>(form(), IDC_STATUS); }
    QPushButton* execute() const { return Control<QPushButton>(form(), IDC_EXECUTE); }
    // An interrupted run leaves the folder as it was before the run, every entry byte for byte.
    void verifyInterrupted(const QMap<QString, QByteArray>& before)
    {
        QCOMPARE(form()->statusText(), Message(MessageId::IDS_INTERRUPTED));
        QCOMPARE(FolderContent(dir.path()), before);
    }
    void verifyClosedStoringPosition()
    {

        QTRY_VERIFY(!program.frame()->isVisible());
        QCOMPARE(test::StoredSetting("X").toInt(), program.frame()->frameGeometry().x());
        QCOMPARE(test::StoredSetting("Y").toInt(), program.frame()->frameGeometry().y());
    }
};

} // namespace

class TestRunWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        test::FreshStart();
        platform::ClearInterruption();
    }
    void cleanup() { platform::ClearInterruption(); }

    // During the run the window paints, and clicks, keys, accelerators and drops change nothing; once it
    // has ended they work again.
    void theWindowPaintsAndTakesNoInputDuringARun()
    {
        SlowRun run;
        if (!run.slowed.attached())
            QSKIP("strace cannot trace this process: the run cannot be slowed");
        QVERIFY(run.program.waitActive());
        CDropEdit* field = &run.program.bun()->fileEdit();
        auto* sizes = Control<QComboBox>(run.program.bun(), IDC_SIZE);
        QTemporaryDir elsewhere;
        FileDialog::setNextFileName(elsewhere.filePath(QStringLiteral("chosen.doc")));
        int statusPaints = 0;
        bool runEndedFirst = true;
        WhenWriting during(run.status(), [&] {
            runEndedFirst = QFileInfo::exists(run.dir.filePath(QStringLiteral("big.PLK")));
            field->setFocus();
            QTest::keyClicks(field, QStringLiteral("xyz"));
            QTest::keyClick(field, Qt::Key_2, Qt::AltModifier);            // combining mode
            QTest::keyClick(field, Qt::Key_O, Qt::ControlModifier);        // browse
            QTest::keyClick(sizes, Qt::Key_Down);                           // another size
            QTest::mouseClick(Control<QPushButton>(run.program.bun(), IDC_REF), Qt::LeftButton);
            QTest::mouseClick(run.execute(), Qt::LeftButton);                // a second run
            Drop(field, elsewhere.path());
            // Painting goes on: a repaint asked for now happens before the run ends.
            struct PaintCounter : QObject {
                int* paints;
                explicit PaintCounter(int* counter) : paints(counter) {}
                bool eventFilter(QObject*, QEvent* event) override
                {
                    if (event->type() == QEvent::Paint)
                        ++*paints;
                    return false;
                }
            };
            auto* counter = new PaintCounter(&statusPaints);
            counter->setParent(run.status());
            run.status()->installEventFilter(counter);
            run.status()->update();
        });
        run.execute()->click();
        QVERIFY(during.happened());
        QVERIFY2(!runEndedFirst, "the run ended before the window was tried");
        QVERIFY(statusPaints > 0);

        QCOMPARE(run.program.bun()->statusText(), Message(MessageId::IDS_FINISHED));
        QCoreApplication::processEvents(); // nothing held back runs now either
        QCOMPARE(field->text(), run.source);
        QVERIFY(run.program.bun()->isVisible());
        QCOMPARE(sizes->currentIndex(), 0);
        QCOMPARE(QDir::current().canonicalPath(), QDir(run.dir.path()).canonicalPath());
        QVERIFY(QFileInfo::exists(run.dir.filePath(QStringLiteral("big.030"))));

        // After the run the same keys reach the field.
        QTest::keyClick(field, Qt::Key_End);
        QTest::keyClicks(field, QStringLiteral("x"));
        QCOMPARE(field->text(), run.source + QStringLiteral("x"));
    }

    void aCloseRequestStopsTheRunThenCloses_data()
    {
        QTest::addColumn<bool>("joining");
        QTest::addColumn<bool>("olderSet");
        QTest::newRow("division") << false << false;
        QTest::newRow("division over an older set") << false << true;
        QTest::newRow("join") << true << false;
    }
    void aCloseRequestStopsTheRunThenCloses()
    {
        QFETCH(bool, joining);
        QFETCH(bool, olderSet);
        SlowRun run(joining);
        if (!run.slowed.attached())
            QSKIP("strace cannot trace this process: the run cannot be slowed");
        if (olderSet) {
            // An older division of the same source: it must stay whole.
            for (const char* name : {"big.001", "big.002"}) {
                QFile piece(run.dir.filePath(QLatin1String(name)));
                QVERIFY(piece.open(QIODevice::WriteOnly));
                piece.write(QByteArray("older piece ") + name);
            }
            QFile info(run.dir.filePath(QStringLiteral("big.PLK")));
            QVERIFY(info.open(QIODevice::WriteOnly));
            info.write("big.bin\r\n2\r\n");
        }
        const QMap<QString, QByteArray> before = FolderContent(run.dir.path());
        WhenWriting during(run.status(), [&] { RequestClose(run.program.frame()); });
        run.execute()->click();
        QVERIFY(during.happened());
        run.verifyInterrupted(before);
        run.verifyClosedStoringPosition();
    }

    void signalsStopTheRunThenClose_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("joining");
        QTest::newRow("SIGINT, division") << SIGINT << false;
        QTest::newRow("SIGTERM, division") << SIGTERM << false;
        QTest::newRow("SIGHUP, division") << SIGHUP << false;
        QTest::newRow("SIGTERM, join") << SIGTERM << true;
    }
    void signalsStopTheRunThenClose()
    {
        QFETCH(int, signal);
        QFETCH(bool, joining);
        SlowRun run(joining);
        if (!run.slowed.attached())
            QSKIP("strace cannot trace this process: the run cannot be slowed");
        CloseOnInterrupt(*run.program.frame());
        const QMap<QString, QByteArray> before = FolderContent(run.dir.path());
        WhenWriting during(run.status(), [signal] { ::kill(::getpid(), signal); });
        run.execute()->click();
        QVERIFY(during.happened());
        run.verifyInterrupted(before);
        run.verifyClosedStoringPosition();
        QCOMPARE(ExitCodeAfterInterrupt(0), 128 + signal);
    }

    // Idle, a signal closes the window through its close path too, and an open dialog with it.
    void signalsCloseTheIdleWindow_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("aboutOpen");
        QTest::newRow("SIGINT") << SIGINT << false;
        QTest::newRow("SIGTERM") << SIGTERM << false;
        QTest::newRow("SIGHUP") << SIGHUP << false;
        QTest::newRow("SIGTERM over the About box") << SIGTERM << true;
    }
    void signalsCloseTheIdleWindow()
    {
        QFETCH(int, signal);
        QFETCH(bool, aboutOpen);
        test::WorkingDirectory dir;
        Program program;
        program.frame()->move(60, 50);
        CloseOnInterrupt(*program.frame());
        if (aboutOpen) {
            // Sent once the dialog's own loop runs.
            QMetaObject::invokeMethod(program.frame(), [signal] { ::kill(::getpid(), signal); }, Qt::QueuedConnection);
            program.app.OnAppAbout();
        } else {
            ::kill(::getpid(), signal);
        }
        QTRY_VERIFY(!program.frame()->isVisible());
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QCOMPARE(test::StoredSetting("X").toInt(), program.frame()->frameGeometry().x());
        QCOMPARE(test::StoredSetting("Y").toInt(), program.frame()->frameGeometry().y());
        QCOMPARE(ExitCodeAfterInterrupt(0), 128 + signal);
    }
};

PELK_GUI_TEST_MAIN(TestRunWindow)
#include "test_run_window.moc"
