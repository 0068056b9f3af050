#pragma once

// The application object: starts the program (one document, the main window with the division form, the
// command line handed to a form once the event loop runs) and takes New, About and Exit.

#include <memory>

#include <QByteArray>
#include <QObject>

class QTranslator;

namespace pelk {

class CMainFrame;
class CPELKDoc;

class CPELKApp : public QObject {
    Q_OBJECT
public:
    explicit CPELKApp(QByteArray commandLineTail = {});
    ~CPELKApp() override;

    // The words after the program's name, joined by single blanks, as bytes (file names need not be UTF-8).
    static QByteArray CommandLineTail(int argc, char** argv);

    // Creates the document and the main window and shows it. The command line never opens anything: its
    // text only reaches a form's file field, after start-up has finished.
    bool InitInstance();

    CMainFrame* mainFrame() const { return m_pMainWnd.get(); }
    CPELKDoc* document() const { return m_pDocument.get(); }
    const QByteArray& commandLineTail() const { return m_commandLineTail; }

    void OnFileNew();
    void OnAppAbout();
    void OnAppExit();

private:
    QByteArray m_commandLineTail;
    std::unique_ptr<QTranslator> m_qtTexts; // Qt's own texts in the resources' language
    std::unique_ptr<CPELKDoc> m_pDocument;  // lives as long as the main window
    std::unique_ptr<CMainFrame> m_pMainWnd;
};

} // namespace pelk
