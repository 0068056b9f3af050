#pragma once

// The main window's status bar: a message pane over the width the other panes leave ("Ready", or the prompt
// of the highlighted menu item, cut where it is longer), then the KANA, CAP, NUM and SCRL panes at fixed
// places, each showing its text while its lock is on.

#include <array>

#include <QStatusBar>

class QLabel;
class QMenu;
class QTimer;

namespace pelk {

class CStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit CStatusBar(QWidget* parent = nullptr);

    void setMessageText(const QString& text);
    void showIdleMessage();
    QString messageText() const;

    // Reads the lock keys and shows the panes' texts accordingly.
    void updateIndicators();

    // While `menu` is open the message pane shows the prompt of the item under the pointer or the keyboard's
    // highlight, grayed items included, and nothing over a separator or outside the menu; once it closes,
    // the idle text. An item's command id is its action's data.
    void showPromptsOf(QMenu* menu);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_message;
    std::array<QLabel*, 4> m_indicators{};
    std::array<QString, 4> m_indicatorTexts;
    QTimer* m_poll;
};

} // namespace pelk
