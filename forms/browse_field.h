#pragma once

#include <QString>

class QWidget;

namespace pelk {

class CDropEdit;

// Lets the user choose an existing file for a form's file field. After OK the chosen file's folder becomes
// the current directory, as the platform's open dialog leaves it, so that the files a run names without a
// folder land beside the chosen file; then the field takes the file's full path. Cancel changes nothing.
void BrowseIntoField(QWidget* parent, const QString& filter, CDropEdit& field);

} // namespace pelk
