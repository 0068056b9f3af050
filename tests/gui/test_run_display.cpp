// How a run's reports reach the status line and the bars: in the order the run made them, never ahead of
// it, and at the pace its bytes are written, so that pieces that writers finished ahead of the run still
// show their bar climbing. Frames are driven with chosen times; the reports are those a division makes.

#include <QLabel>
#include <QProgressBar>

#include "engine/write/block_transfer.h"
#include "forms/run_display.h"
#include "model/run_report.h"
#include "gui_test_support.h"

using namespace pelk;
using namespace std::chrono_literals;

namespace {

constexpr std::uint64_t kFullBlocks = 10;
constexpr std::uint64_t kPiece = kFullBlocks * kBlockSize;

QString PieceName(int n)
{
    return QStringLiteral("s.%1").arg(n, 3, 10, QLatin1Char('0'));
}

// A run's reports as a division makes them, and the displays that show them in frames of chosen times.
struct Run {
    RunReport report;
    QLabel status;
    QProgressBar total;
    QProgressBar piece;
    RunDisplay display{report, status, total, piece};
    DisplaySinks sinks = report.sinks();
    std::uint64_t moved = 0;
    RunReport::Clock::time_point begun;

    struct Shown {
        QString status;
        int piece;
        int pieceMaximum;
    };
    QList<Shown> frames;

    void begin(int pieces)
    {
        sinks.status.showStatus({});
        sinks.total.setRange(static_cast<std::uint16_t>(pieces + 1));
        sinks.total.setPosition(0);
        sinks.transfer->transferBegun(kPiece * static_cast<std::uint64_t>(pieces), pieces);
        begun = *report.progress().begun;
    }
    // Reports pass `pass` of piece `n`, and its bytes once written.
    void pass(int n, std::uint64_t pass)
    {
        if (pass == 0) {
            sinks.status.showStatus(PieceName(n).toStdString());
            sinks.piece.setRange(kFullBlocks);
        }
        sinks.piece.setPosition(static_cast<std::int64_t>(pass));
        if (pass < kFullBlocks) {
            moved += kBlockSize;
            sinks.transfer->bytesMoved(moved);
        } else {
            sinks.total.setPosition(n + 1);
        }
    }
    void wholePiece(int n)
    {
        for (std::uint64_t p = 0; p <= kFullBlocks; ++p)
            pass(n, p);
    }
    void frameAt(std::chrono::milliseconds sinceBegun)
    {
        display.frame(begun + sinceBegun);
        frames.push_back({status.text(), piece.value(), piece.maximum()});
    }
};

} // namespace

class TestRunDisplay : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Piece 1 is written at the pace of the frames while writers finish pieces 2 to 4 beside it: the run
    // reports those three at once. Each still shows its name with its bar from low to full, in order.
    void piecesWrittenAheadClimbOneAfterAnother()
    {
        Run run;
        run.begin(4);
        for (std::uint64_t p = 0; p < kFullBlocks; ++p) {
            run.pass(1, p);
            run.frameAt(std::chrono::milliseconds(100 * (p + 1)));
            QCOMPARE(run.frames.last().status, PieceName(1));
        }
        run.pass(1, kFullBlocks);
        for (int n = 2; n <= 4; ++n)
            run.wholePiece(n);
        for (int frame = 11; frame <= 60; ++frame)
            run.frameAt(std::chrono::milliseconds(100 * frame));

        QCOMPARE(run.frames.last().status, PieceName(4));
        QCOMPARE(run.frames.last().piece, int(kFullBlocks));
        for (int n = 2; n <= 4; ++n) {
            QList<int> positions;
            for (const Run::Shown& shown : run.frames) {
                if (shown.status == PieceName(n))
                    positions << shown.piece;
            }
            QVERIFY2(positions.size() >= 2, qPrintable(PieceName(n)));
            QVERIFY2(positions.first() < int(kFullBlocks) / 2, qPrintable(PieceName(n)));
            QVERIFY(std::is_sorted(positions.begin(), positions.end()));
        }
        // The names came in the run's order, each after the one before.
        QStringList names;
        for (const Run::Shown& shown : run.frames) {
            if (names.isEmpty() || names.last() != shown.status)
                names << shown.status;
        }
        QCOMPARE(names, (QStringList{PieceName(1), PieceName(2), PieceName(3), PieceName(4)}));
    }

    // A run on one thread is shown as it goes: no frame lags its bytes.
    void aRunWithoutWritersIsShownAsItGoes()
    {
        Run run;
        run.begin(3);
        int frame = 0;
        for (int n = 1; n <= 3; ++n) {
            for (std::uint64_t p = 0; p <= kFullBlocks; ++p) {
                run.pass(n, p);
                run.frameAt(std::chrono::milliseconds(100 * ++frame));
                QCOMPARE(run.frames.last().status, PieceName(n));
                QCOMPARE(run.frames.last().piece, int(p));
            }
        }
    }

    // The end of a run shows what it reported last at once, however far behind the frames were.
    void theEndShowsEverything()
    {
        Run run;
        run.begin(3);
        run.wholePiece(1);
        run.frameAt(1ms);
        for (int n = 2; n <= 3; ++n)
            run.wholePiece(n);
        run.sinks.transfer->transferEnded();
        run.sinks.status.showStatus("finished");
        run.display.finish();
        QCOMPARE(run.status.text(), QStringLiteral("finished"));
        QCOMPARE(run.total.value(), 4);
        QCOMPARE(run.piece.value(), int(kFullBlocks));
    }

    // Before the first byte nothing holds the reports back: refusals and the free space show at once.
    void reportsBeforeTheFirstByteShowAtOnce()
    {
        Run run;
        run.sinks.status.showStatus({});
        run.sinks.status.showStatus("drive space: 123 bytes");
        run.display.frame(RunReport::Clock::now());
        QCOMPARE(run.status.text(), QStringLiteral("drive space: 123 bytes"));
    }
};

PELK_GUI_TEST_MAIN(TestRunDisplay)
#include "test_run_display.moc"
