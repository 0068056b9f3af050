#include <cstdio>
#include <cstdlib>

#include <QApplication>

#include "engine/publish/set_publisher.h"
#include "engine/messages/status_messages.h"
#include "shell/command_line.h"
#include "shell/interrupt_watch.h"
#include "shell/main_frame.h"
#include "shell/pelk_app.h"

namespace {

// Without a display Qt ends the start with several lines and an abort (status 134); the window says why in
// one line and exits 1, as its manual page promises. The platform's own lines before that are not shown.
void StartupMessages(QtMsgType type, const QMessageLogContext&, const QString&)
{
    if (type != QtFatalMsg)
        return;
    std::fputs(pelk::LanguageFromEnvironment() == pelk::Language::Japanese
                   ? "pelk: ディスプレイを開けません (DISPLAY または WAYLAND_DISPLAY を確認してください)。"
                     "pelk-cli はディスプレイなしで使えます\n"
                   : "pelk: cannot open a display (check DISPLAY or WAYLAND_DISPLAY); pelk-cli works without one\n",
               stderr);
    std::_Exit(1);
}

} // namespace

int main(int argc, char** argv)
{
    const QByteArray commandLine = pelk::CPELKApp::CommandLineTail(argc, argv);
    if (const QByteArray information = pelk::ProgramInformation(commandLine, pelk::LanguageFromEnvironment());
        !information.isEmpty())
        return std::fputs(information.constData(), stdout) < 0 || std::fflush(stdout) != 0 ? 1 : 0;
    pelk::QtArguments qtArguments(argv[0]);
    qInstallMessageHandler(StartupMessages);
    pelk::AllowDescriptorsForRuns();
    pelk::ReserveDescriptorsForRuns(); // before Qt starts threads that share the table
    QApplication application(qtArguments.argc(), qtArguments.argv());
    qInstallMessageHandler(nullptr);
    pelk::CPELKApp app(commandLine);
    if (!app.InitInstance())
        return 1;
    pelk::CloseOnInterrupt(*app.mainFrame());
    return pelk::ExitCodeAfterInterrupt(QApplication::exec());
}
