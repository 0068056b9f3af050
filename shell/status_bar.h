#pragma once

// The main window's status bar: a message pane over the free width ("Ready", or the prompt of the highlighted
// menu item), then the KANA, CAP, NUM and SCRL panes, each showing its text while its lock is on.

#include <array>

#include <QStatusBar>

class QLabel;
class QTimer;

namespace pelk {

class CStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit CStatusBar(QWidget* parent = nullptr);

    void SetMessageText(const QString& text);
    void ShowIdleMessage();
    QString messageText() const;

    // Reads the lock keys and shows the panes' texts accordingly.
    void UpdateIndicators();

private:
    QLabel* m_message;
    std::array<QLabel*, 4> m_indicators{};
    std::array<QString, 4> m_indicatorTexts;
    QTimer* m_poll;
};

} // namespace pelk
