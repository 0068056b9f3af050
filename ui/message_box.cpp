/*
 * Puts up modal Qt message boxes titled from the string resources and blocks the caller until they
 * are answered. While recording, Warning() returns before a box is made.
 */
#include "message_box.h"

#include <QMessageBox>

#include "res/resource_ids.h"
#include "res/strings.h"
#include "ui/resource_text.h"

namespace pelk {

void MessageBox::Warning(QWidget* parent, const QString& text)
{
    const QString title = ResourceString(res::IDS_APP_TITLE);
    if (s_recording) {
        s_recorded.append(title + QLatin1Char('|') + text);
        return;
    }
    QMessageBox::warning(parent, title, text, QMessageBox::Ok);
}

bool MessageBox::Question(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Question, ResourceString(res::IDS_APP_TITLE), text, QMessageBox::Yes | QMessageBox::No,
                    parent);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    // Anything but a click on Yes, closing the box included, gives false.
    return box.exec() == QMessageBox::Yes;
}

} // namespace pelk
