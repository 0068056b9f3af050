#include "dialog_builder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextLayout>
#include <QVariant>

#include "res/resource_ids.h"
#include "ui/drop_edit.h"
#include "ui/icons.h"
#include "ui/resource_text.h"

namespace pelk {
namespace {

constexpr const char* kControlIdProperty = "pelkControlId";

void RegisterFontSubstitutions()
{
    static const bool done = [] {
        // Nothing on Linux carries the Japanese dialog font. Measured against the templates, IPA's
        // proportional gothic (and Takao's, made from it) fits every Japanese text but the closed size list;
        // the others cut more, so they only stand in where it is missing.
        const QStringList substitutes{QStringLiteral("IPAPGothic"), QStringLiteral("TakaoPGothic"),
                                      QStringLiteral("Noto Sans CJK JP"), QStringLiteral("VL PGothic")};
        QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"), substitutes);
        QFont::insertSubstitutions(QStringLiteral("MS PGothic"), substitutes);
        return true;
    }();
    (void)done;
}

// Typed characters other than digits are refused; pasting is not (the field checks its text when read).
class DigitsOnlyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const QString text = key->text();
            const bool command = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
            if (!command && !text.isEmpty() && text.at(0).isPrint() && !text.at(0).isDigit())
                return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

// Static text of several lines. The platform's static text puts each line one font height below the last,
// and the templates' heights count in such lines; a label's own line spacing can leave the last line cut.
class MultiLineText : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        const int lineHeight = fontMetrics().height();
        qreal y = 0;
        const QStringList paragraphs = text().split(QLatin1Char('\n'));
        for (const QString& paragraph : paragraphs) {
            QTextLayout layout(paragraph, font());
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width());
                line.setPosition(QPointF(0, y));
                y += lineHeight;
            }
            layout.endLayout();
            layout.draw(&painter, QPointF(0, 0));
        }
    }
};

QWidget* CreateControl(const res::ControlTemplate& control, QWidget* dialog)
{
    using res::ControlKind;
    const QString text = QtText(control.text);
    switch (control.kind) {
    case ControlKind::Static: {
        auto* label = control.text.find('\n') != std::string::npos ? new MultiLineText(text, dialog)
                                                                    : new QLabel(text, dialog);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setWordWrap(true);
        return label;
    }
    case ControlKind::Icon: {
        auto* label = new QLabel(dialog);
        label->setPixmap(ApplicationIcon().pixmap(32, 32));
        return label;
    }
    case ControlKind::Edit: {
        if (control.style & res::Multiline) {
            auto* lines = new QPlainTextEdit(dialog);
            lines->setReadOnly(control.style & res::ReadOnly);
            lines->setLineWrapMode(QPlainTextEdit::NoWrap);
            return lines;
        }
        QLineEdit* edit = nullptr;
        if (control.style & res::AcceptFiles)
            edit = new CDropEdit(dialog);
        else if (control.style & res::DigitsOnly)
            edit = new QLineEdit(dialog);
        else
            edit = new CPathEdit(dialog);
        edit->setReadOnly(control.style & res::ReadOnly);
        edit->setFrame(control.style & res::Border);
        if (control.style & res::DigitsOnly)
            edit->installEventFilter(new DigitsOnlyFilter(edit));
        return edit;
    }
    case ControlKind::PushButton: {
        auto* button = new QPushButton(text, dialog);
        // Enter clicks the focused push button, in dialogs and forms alike; elsewhere it clicks the default.
        button->setAutoDefault(true);
        button->setDefault(control.style & res::DefaultButton);
        return button;
    }
    case ControlKind::ComboBox: {
        auto* combo = new QComboBox(dialog);
        combo->setEditable(false);
        return combo;
    }
    case ControlKind::ProgressBar: {
        auto* bar = new QProgressBar(dialog);
        bar->setTextVisible(false);
        bar->setRange(0, 100); // the platform progress bar's initial range
        bar->setValue(0);
        return bar;
    }
    case ControlKind::CheckBox:
        return new QCheckBox(text, dialog);
    }
    return nullptr;
}

QRect ControlGeometry(const res::ControlTemplate& control, QWidget* widget, const DialogUnits& units)
{
    QRect rect = units.toPixels(control.rect);
    if (control.kind == res::ControlKind::ComboBox) {
        // The template's height includes the opened list; the closed box is as tall as its font needs.
        rect.setHeight(widget->sizeHint().height());
    } else if (control.kind == res::ControlKind::Icon) {
        rect.setSize({32, 32}); // an icon control takes the icon's size
    }
    return rect;
}

} // namespace

DialogUnits DialogUnits::ForFont(const QFont& font)
{
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {(width / 26 + 1) / 2, metrics.height()};
}

QRect DialogUnits::toPixels(const res::Rect& dlu) const
{
    return toPixels(QRect(dlu.x, dlu.y, dlu.width, dlu.height));
}

QSize DialogUnits::toPixels(const res::Size& dlu) const
{
    return toPixels(QSize(dlu.width, dlu.height));
}

QRect DialogUnits::toPixels(const QRect& dlu) const
{
    const QPoint topLeft(qRound(dlu.x() * baseX / 4.0), qRound(dlu.y() * baseY / 8.0));
    return {topLeft, toPixels(dlu.size())};
}

QSize DialogUnits::toPixels(const QSize& dlu) const
{
    return {qRound(dlu.width() * baseX / 4.0), qRound(dlu.height() * baseY / 8.0)};
}

QFont DialogFont(const res::DialogTemplate& dialogTemplate)
{
    RegisterFontSubstitutions();
    QFont font(QtText(dialogTemplate.fontFamily));
    font.setPointSize(dialogTemplate.pointSize);
    return font;
}

DialogUnits BuildDialog(const res::DialogTemplate& dialogTemplate, QWidget* dialog)
{
    const QFont font = DialogFont(dialogTemplate);
    dialog->setFont(font);
    const DialogUnits units = DialogUnits::ForFont(font);

    QLabel* labelAwaitingBuddy = nullptr;
    QWidget* previousInTabOrder = nullptr;
    for (const res::ControlTemplate& control : dialogTemplate.controls) {
        QWidget* widget = CreateControl(control, dialog);
        widget->setProperty(kControlIdProperty, control.id);
        if (control.id != res::IDC_STATIC)
            widget->setObjectName(QString::fromLatin1(control.name));
        widget->setGeometry(ControlGeometry(control, widget, units));

        if (control.style & res::TabStop) {
            widget->setFocusPolicy(Qt::StrongFocus);
            if (previousInTabOrder != nullptr)
                QWidget::setTabOrder(previousInTabOrder, widget);
            previousInTabOrder = widget;
            // A label's access key moves the focus to the next control in tab order.
            if (labelAwaitingBuddy != nullptr) {
                labelAwaitingBuddy->setBuddy(widget);
                labelAwaitingBuddy = nullptr;
            }
        } else {
            widget->setFocusPolicy(Qt::NoFocus);
        }
        auto* label = qobject_cast<QLabel*>(widget);
        if (label != nullptr && control.kind == res::ControlKind::Static && !(control.style & res::NoPrefix) &&
            control.text.find('&') != std::string::npos)
            labelAwaitingBuddy = label;
    }
    return units;
}

QWidget* FindControl(const QWidget* dialog, int id)
{
    const auto children = dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        if (child->property(kControlIdProperty).toInt() == id && id != res::IDC_STATIC)
            return child;
    }
    return nullptr;
}

namespace {

// A modal dialog offers close only. Some window managers minimise it all the same (their window menu, a
// key), and with it the window it belongs to, leaving the program without a window to use: it comes back.
class StaysShown final : public QObject {
public:
    explicit StaysShown(QDialog* dialog) : QObject(dialog), m_dialog(dialog) { dialog->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_dialog && event->type() == QEvent::WindowStateChange && m_dialog->isMinimized())
            QMetaObject::invokeMethod(this, &StaysShown::restore, Qt::QueuedConnection);
        return false;
    }

private:
    void restore()
    {
        QWidget* owner = m_dialog->parentWidget() != nullptr ? m_dialog->parentWidget()->window() : nullptr;
        if (owner != nullptr && owner->isMinimized())
            owner->setWindowState(owner->windowState() & ~Qt::WindowMinimized);
        if (!m_dialog->isMinimized() || !m_dialog->isVisible())
            return;
        m_dialog->setWindowState(m_dialog->windowState() & ~Qt::WindowMinimized);
        m_dialog->raise();
        m_dialog->activateWindow();
    }

    QDialog* m_dialog;
};

} // namespace

void BuildModalDialog(int templateId, const QString& objectName, QDialog* dialog)
{
    const res::DialogTemplate dialogTemplate = res::LoadDialogTemplate(templateId);
    dialog->setObjectName(objectName);
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint);
    dialog->setWindowTitle(QtText(dialogTemplate.caption));
    const DialogUnits units = BuildDialog(dialogTemplate, dialog);
    dialog->setFixedSize(units.toPixels(dialogTemplate.size));
    new StaysShown(dialog);
}

} // namespace pelk
