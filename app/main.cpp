#include <QApplication>

#include "shell/pelk_app.h"

int main(int argc, char** argv)
{
    const QByteArray commandLine = pelk::CPELKApp::CommandLineTail(argc, argv);
    QApplication application(argc, argv);
    pelk::CPELKApp app(commandLine);
    if (!app.InitInstance())
        return 1;
    return QApplication::exec();
}
