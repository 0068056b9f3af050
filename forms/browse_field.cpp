/*
 * Passes one file choice on in a fixed order: the current directory moves first, because setting
 * the field runs its change handlers at once.
 */
#include "browse_field.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "forms/drop_edit.h"
#include "shell/file_dialog.h"

namespace pelk {

void BrowseIntoField(QWidget* parent, const QString& filter, CDropEdit& field)
{
    const QString chosen = FileDialog::GetOpenFileName(parent, QString(), filter);
    if (chosen.isEmpty())
        return;
    QDir::setCurrent(QFileInfo(chosen).absolutePath());
    field.SetPath(QFile::encodeName(chosen));
}

} // namespace pelk
