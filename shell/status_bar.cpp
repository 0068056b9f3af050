/*
 * Lays out a stretching message pane and four fixed-width indicator panes, then keeps both
 * current. The indicator texts are loaded once and switched on and off by a timer that polls the
 * lock keys. The message follows the menus registered through showPromptsOf, whose signals and
 * mouse events set a prompt, a blank or the idle text.
 */
#include "status_bar.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

#include "res/resource_ids.h"
#include "res/strings.h"
#include "ui/resource_text.h"
#include "shell/lock_keys.h"

namespace pelk {
namespace {

// The ids, texts and labels share one index, and updateIndicators builds its flags in the same
// order: kana, caps, num, scroll. Moving an entry here alone would light the wrong pane.
constexpr std::array kIndicatorIds{res::ID_INDICATOR_KANA, res::ID_INDICATOR_CAPS, res::ID_INDICATOR_NUM,
                                   res::ID_INDICATOR_SCRL};
constexpr int kPollMilliseconds = 250;

// What the message pane shows while `action` is highlighted: nothing for a separator or no item at all.
QString PromptOf(const QAction* action)
{
    return action == nullptr || action->isSeparator() ? QString() : ResourcePrompt(action->data().toInt());
}

} // namespace

CStatusBar::CStatusBar(QWidget* parent) : QStatusBar(parent), m_message(new QLabel(this)), m_poll(new QTimer(this))
{
    setObjectName(QStringLiteral("AFX_IDW_STATUS_BAR"));
    setSizeGripEnabled(false);
    m_message->setObjectName(QStringLiteral("ID_SEPARATOR"));
    // The pane takes what the indicator panes leave, whatever its text: a longer text is cut.
    m_message->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_message->setMinimumWidth(1);
    addWidget(m_message, 1);
    for (std::size_t i = 0; i < kIndicatorIds.size(); ++i) {
        m_indicatorTexts[i] = ResourceString(kIndicatorIds[i]);
        auto* pane = new QLabel(this);
        pane->setObjectName(QStringLiteral("ID_INDICATOR_%1").arg(kIndicatorIds[i]));
        pane->setAlignment(Qt::AlignCenter);
        // A pane is as wide as its text, whether shown or not.
        pane->setFixedWidth(pane->fontMetrics().horizontalAdvance(m_indicatorTexts[i]) + 8);
        pane->setFrameShape(QFrame::Panel);
        pane->setFrameShadow(QFrame::Sunken);
        addPermanentWidget(pane);
        m_indicators[i] = pane;
    }
    showIdleMessage();
    // Polling starts only if the lock keys can be read now; otherwise the timer never runs and the
    // panes stay blank.
    if (ReadLockKeys()) {
        connect(m_poll, &QTimer::timeout, this, &CStatusBar::updateIndicators);
        m_poll->start(kPollMilliseconds);
        // Shows the present state at once instead of after the first 250 ms.
        updateIndicators();
    }
}

void CStatusBar::setMessageText(const QString& text)
{
    m_message->setText(text);
}

void CStatusBar::showIdleMessage()
{
    setMessageText(ResourceString(res::IDS_IDLEMESSAGE));
}

QString CStatusBar::messageText() const
{
    return m_message->text();
}

void CStatusBar::showPromptsOf(QMenu* menu)
{
    // The keyboard's highlight reaches enabled items only; the pointer reaches every item (eventFilter).
    connect(menu, &QMenu::hovered, this, [this](const QAction* action) { setMessageText(PromptOf(action)); });
    connect(menu, &QMenu::aboutToShow, this, [this] { setMessageText(QString()); });
    connect(menu, &QMenu::aboutToHide, this, &CStatusBar::showIdleMessage);
    menu->installEventFilter(this);
}

bool CStatusBar::eventFilter(QObject* watched, QEvent* event)
{
    auto* menu = qobject_cast<QMenu*>(watched);
    if (menu == nullptr || !menu->isVisible())
        return false;
    // Leaving the menu need not highlight another item, so the last prompt is cleared here.
    if (event->type() == QEvent::Leave) {
        setMessageText(QString());
    } else if (event->type() == QEvent::MouseMove) {
        setMessageText(PromptOf(menu->actionAt(static_cast<QMouseEvent*>(event)->position().toPoint())));
    }
    // The filter only watches: false lets the menu handle the event as usual.
    return false;
}

void CStatusBar::updateIndicators()
{
    const auto state = ReadLockKeys();
    // An unreadable state counts as every lock being off.
    const std::array on{state && state->kana, state && state->caps, state && state->num, state && state->scroll};
    for (std::size_t i = 0; i < m_indicators.size(); ++i) {
        const QString text = on[i] ? m_indicatorTexts[i] : QString();
        // This runs four times a second, so a label whose text is already right is left alone.
        if (m_indicators[i]->text() != text)
            m_indicators[i]->setText(text);
    }
}

} // namespace pelk
