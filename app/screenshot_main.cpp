// Renders the main window into a PNG for the documentation: a sample file divided in a temporary folder,
// so the picture shows a finished run. The language follows the locale, as in pelk.

#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>

#include "forms/bun_view.h"
#include "res/resource_ids.h"
#include "shell/command_line.h"
#include "shell/main_frame.h"
#include "shell/pelk_app.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: pelk-screenshot OUTPUT.png\n");
        return 2;
    }
    pelk::QtArguments qtArguments(argv[0]);
    QApplication application(qtArguments.argc(), qtArguments.argv());
    const QString output = QDir::current().absoluteFilePath(QFile::decodeName(argv[1]));

    // Own settings and own folder: the picture never depends on, or changes, the user's.
    QTemporaryDir work;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(work.filePath(QStringLiteral("config"))));
    QDir::setCurrent(work.path());
    QFile sample(work.filePath(QStringLiteral("report.doc")));
    if (!sample.open(QIODevice::WriteOnly) || !sample.write(QByteArray(3000000, 'x')))
        return 1;
    sample.close();

    pelk::CPELKApp app;
    if (!app.InitInstance())
        return 1;
    QApplication::processEvents();
    pelk::CMainFrame* frame = app.mainFrame();
    frame->bunView()->fileEdit().SetPath(QFile::encodeName(sample.fileName()));
    pelk::Control<QPushButton>(frame->bunView(), pelk::res::IDC_EXECUTE)->click();
    QApplication::processEvents();
    return frame->grab().save(output) ? 0 : 1;
}
