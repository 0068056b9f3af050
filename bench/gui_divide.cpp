// Divides one file through a real division form, offscreen, the way a user does: the file field's text, the
// size list, the execute button. Prints the seconds the click took (the division, with every repaint) and
// how often the bars and the status line were painted, as "seconds paints_total paints_piece paints_status".
// Usage: pelk-gui-divide SOURCE SIZE_INDEX, run in the directory that gets the pieces.

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>

#include "engine/publish/set_publisher.h"
#include "forms/bun_view.h"
#include "res/resource_ids.h"
#include "ui/dialog_builder.h"

namespace {

class PaintCounter : public QObject {
public:
    using QObject::QObject;
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: pelk-gui-divide SOURCE SIZE_INDEX\n");
        return 2;
    }
    QTemporaryDir configHome; // the settings of a fresh user, not the caller's
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome.path()));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    pelk::ReserveDescriptorsForRuns(); // as the program does, before Qt starts its threads
    QApplication application(argc, argv);

    using namespace pelk;
    CBUNView view;
    view.OnInitialUpdate();
    view.show();
    PaintCounter total, piece, status;
    Control<QProgressBar>(&view, res::IDC_PROGRESS_TOTAL)->installEventFilter(&total);
    Control<QProgressBar>(&view, res::IDC_PROGRESS_PIECE)->installEventFilter(&piece);
    Control<QLabel>(&view, res::IDC_STATUS)->installEventFilter(&status);
    Control<CDropEdit>(&view, res::IDC_BUN_FILE)->SetPath(QByteArray(argv[1]));
    Control<QComboBox>(&view, res::IDC_SIZE)->setCurrentIndex(QByteArray(argv[2]).toInt());
    QApplication::processEvents(); // the first paint of the window is not part of the division

    const int before[] = {total.paints, piece.paints, status.paints};
    QElapsedTimer clock;
    clock.start();
    Control<QPushButton>(&view, res::IDC_EXECUTE)->click();
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    std::printf("%.6f %d %d %d %s\n", seconds, total.paints - before[0], piece.paints - before[1],
                status.paints - before[2], Control<QLabel>(&view, res::IDC_STATUS)->text().toUtf8().constData());
    return 0;
}
