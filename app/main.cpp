#include <QApplication>

#include "shell/command_line.h"
#include "shell/interrupt_watch.h"
#include "shell/main_frame.h"
#include "shell/pelk_app.h"

int main(int argc, char** argv)
{
    const QByteArray commandLine = pelk::CPELKApp::CommandLineTail(argc, argv);
    pelk::QtArguments qtArguments(argv[0]);
    QApplication application(qtArguments.argc(), qtArguments.argv());
    pelk::CPELKApp app(commandLine);
    if (!app.InitInstance())
        return 1;
    pelk::CloseOnInterrupt(*app.mainFrame());
    return pelk::ExitCodeAfterInterrupt(QApplication::exec());
}
