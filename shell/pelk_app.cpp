#include "pelk_app.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "res/resource_ids.h"
#include "res/strings.h"
#include "ui/resource_text.h"
#include "res/version.h"
#include "shell/about_dlg.h"
#include "shell/main_frame.h"
#include "ui/icons.h"
#include "shell/pelk_doc.h"

namespace pelk {

CPELKApp::CPELKApp(QByteArray commandLineTail) : m_commandLineTail(std::move(commandLineTail)) {}

CPELKApp::~CPELKApp() = default;

QByteArray CPELKApp::CommandLineTail(int argc, char** argv)
{
    QByteArray tail;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            tail += ' ';
        tail += argv[i];
    }
    return tail;
}

bool CPELKApp::InitInstance()
{
    // Resources and engine messages speak the same language: the locale's, by LC_ALL, LC_MESSAGES, LANG.
    SetCurrentLanguage(LanguageFromEnvironment());
    // The texts Qt draws itself (the file dialogs, the fields' menus) follow, as the system's do.
    if (CurrentLanguage() == Language::Japanese) {
        m_qtTexts = std::make_unique<QTranslator>();
        if (m_qtTexts->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(m_qtTexts.get());
    }
    QCoreApplication::setOrganizationName(QStringLiteral("NLQ"));
    QCoreApplication::setApplicationName(ResourceString(res::IDS_APP_TITLE));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(res::kVersionNumber));
    QApplication::setWindowIcon(ApplicationIcon());

    OnFileNew(); // always a new, empty document, whatever the command line says
    m_pMainWnd->setWindowTitle(DocumentString(0));

    // The two deferred start-up steps, run from the event loop in this order.
    QMetaObject::invokeMethod(m_pMainWnd.get(), &CMainFrame::OnCreateKetsuView, Qt::QueuedConnection);
    QMetaObject::invokeMethod(
        m_pMainWnd.get(), [this] { m_pMainWnd->OnTakeCommandLine(m_commandLineTail); }, Qt::QueuedConnection);
    return true;
}

void CPELKApp::OnFileNew()
{
    if (!m_pMainWnd) {
        m_pDocument = std::make_unique<CPELKDoc>();
        m_pDocument->OnNewDocument();
        m_pMainWnd = std::make_unique<CMainFrame>(*m_pDocument);
        connect(m_pMainWnd.get(), &CMainFrame::fileNewRequested, this, &CPELKApp::OnFileNew);
        connect(m_pMainWnd.get(), &CMainFrame::aboutRequested, this, &CPELKApp::OnAppAbout);
        connect(m_pMainWnd.get(), &CMainFrame::exitRequested, this, &CPELKApp::OnAppExit);
        m_pMainWnd->InitialUpdateFrame();
        m_pMainWnd->showAtStoredPosition();
        return;
    }
    // The document is never modified: renew it in place without asking.
    m_pDocument->OnNewDocument();
    m_pMainWnd->InitialUpdateFrame();
    m_pMainWnd->activateWindow();
}

void CPELKApp::OnAppAbout()
{
    CAboutDlg about(m_pMainWnd.get());
    about.exec();
}

void CPELKApp::OnAppExit()
{
    if (m_pMainWnd)
        m_pMainWnd->close();
}

} // namespace pelk
