/*
 * Both dialogs first ask TakeNextFileName for a preset answer and open Qt's own file dialog only
 * when there is none; either way the caption and filter are noted.
 */
#include "file_dialog.h"

#include <QFileDialog>

namespace pelk {

std::optional<QString> FileDialog::TakeNextFileName(const QString& caption, const QString& filter)
{
    s_lastCaption = caption;
    s_lastFilter = filter;
    auto name = s_nextFileName;
    // Reset after the copy, so one preset answers one dialog.
    s_nextFileName.reset();
    return name;
}

QString FileDialog::GetOpenFileName(QWidget* parent, const QString& caption, const QString& filter)
{
    // Tests the optional, not the string: an empty preset also returns here.
    if (auto name = TakeNextFileName(caption, filter))
        return *name;
    // The filter's description stands alone, as "*.*", while its pattern may differ.
    return QFileDialog::getOpenFileName(parent, caption, QString(), filter, nullptr,
                                        QFileDialog::HideNameFilterDetails);
}

QString FileDialog::GetSaveFileName(QWidget* parent, const QString& caption, const QString& proposedName,
                                    const QString& filter)
{
    if (auto name = TakeNextFileName(caption, filter))
        return *name;
    return QFileDialog::getSaveFileName(parent, caption, proposedName, filter);
}

} // namespace pelk
