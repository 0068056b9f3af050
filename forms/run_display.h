#pragma once

// The displays a form binds for one run: its status line and its two progress bars, fed from the report of
// a run on another thread. The displays change in frames, at most ten a second: a run can move a bar tens
// of thousands of times a second, and painting each change would cost more than the run. The first change
// of a run is shown at once, so even a short run shows what it is doing.
//
// The reports are shown in the order they were made, at the pace the run moves its bytes: writers ahead
// of the run finish several pieces at once, and shown as they arrive those pieces would flash past, their
// bars full. So each frame shows the reports up to a byte count that follows the run's bytes at its average
// rate since its first byte, and never lags them by more than about two seconds' worth; every piece's name
// is shown with its bar climbing from 0 to full. Never ahead of the run: a text is shown only once the run
// has reported it. Everything left is shown at once when the run ends.

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include <QObject>
#include <QString>
#include <QTimer>

#include "model/run_report.h"

class QLabel;
class QProgressBar;
class QWidget;

namespace pelk {

class RunDisplay : public QObject {
    Q_OBJECT
public:
    RunDisplay(RunReport& report, QLabel& statusLine, QProgressBar& total, QProgressBar& piece);

    // Starts the frames.
    void start();
    // One frame at `now`: takes the reports due by then and puts them into the controls.
    void frame(RunReport::Clock::time_point now);
    // The run has ended: shows everything it reported at once, painted before this returns, and stops the
    // frames.
    void finish();

private:
    // A progress bar as the engine sees it: range 0 .. a 16-bit bound, a position beyond the bound shows a
    // full bar.
    struct Bar {
        explicit Bar(QProgressBar& control);
        void take(RunReport::Change change, std::int64_t value);
        // Puts the bar's state into the control; whether it changed.
        bool show();

        QProgressBar& control;
        int upper;
        int value;
    };

    void take(const RunReport::Entry& entry);
    // Puts every display's state into its control; the changed controls.
    std::vector<QWidget*> showAll();
    std::uint64_t dueBytes(const RunReport::Progress& progress, RunReport::Clock::time_point now) const;

    RunReport& m_report;
    QLabel& m_statusLine;
    QString m_status;
    Bar m_total;
    Bar m_piece;
    QTimer m_frames;
    std::uint64_t m_shownBytes = 0;
    std::optional<RunReport::Clock::time_point> m_lastFrame;
    bool m_shownAChange = false;
};

} // namespace pelk
