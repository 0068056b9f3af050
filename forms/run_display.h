#pragma once

// The displays a form binds for one synchronous run: its status line and its two progress bars. Every
// change is taken at once and painted at once, but no more than ten times a second: a run can
// change a bar tens of thousands of times a second, and painting each change would cost more than the run.
// What changed since the last frame is painted at the next change after a frame has passed, and when the
// run ends.

#include <string>
#include <vector>

#include <QElapsedTimer>
#include <QString>

#include "engine/display_sinks.h"

class QLabel;
class QProgressBar;
class QWidget;

namespace pelk {

// Decides when the displays of a run paint, and paints all of them together, in one pass over the window.
class PaintPacer {
public:
    class Display {
    public:
        virtual ~Display() = default;
        // Puts what has changed since the last paint into the control without painting it; the control that
        // needs painting, or null.
        virtual QWidget* applyPending() = 0;
    };

    void add(Display& display) { m_displays.push_back(&display); }
    // A display has a change to show: everything pending is painted when a frame (100 ms) has passed since
    // the last paint (the first change of a run is painted at once).
    void changed();
    void paintAll();

private:
    std::vector<Display*> m_displays;
    QElapsedTimer m_sincePaint;
};

// A progress bar as the engine sees it: range 0 .. a 16-bit bound, a position beyond the bound shows a full
// bar.
class ProgressBarSink final : public ProgressSink, public PaintPacer::Display {
public:
    ProgressBarSink(QProgressBar& bar, PaintPacer& pacer);

    void setRange(std::uint16_t upper) override;
    void setPosition(std::int64_t position) override;
    QWidget* applyPending() override;

private:
    QProgressBar& m_bar;
    PaintPacer& m_pacer;
    std::uint16_t m_upper;
    int m_value;
};

// The status line: each text goes into the label at once (a label set to its own text stays as it is).
class StatusLineSink final : public StatusSink, public PaintPacer::Display {
public:
    StatusLineSink(QLabel& label, PaintPacer& pacer);

    void showStatus(const std::string& text) override;
    QWidget* applyPending() override;

private:
    QLabel& m_label;
    PaintPacer& m_pacer;
    QString m_painted;
};

// The three displays of one run, bound to a form's controls; paints what is pending when it goes away.
class RunDisplay {
public:
    RunDisplay(QLabel& statusLine, QProgressBar& total, QProgressBar& piece);
    ~RunDisplay();
    RunDisplay(const RunDisplay&) = delete;
    RunDisplay& operator=(const RunDisplay&) = delete;

    DisplaySinks sinks() { return {m_status, m_total, m_piece}; }

private:
    PaintPacer m_pacer;
    StatusLineSink m_status;
    ProgressBarSink m_total;
    ProgressBarSink m_piece;
};

} // namespace pelk
