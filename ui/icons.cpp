#include "icons.h"

#include <QString>

// The resources live in this static library; naming their initialiser here links them into every program
// that shows an icon.
static void InitIconResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(pelk);
        return true;
    }();
    (void)done;
}

namespace pelk {

QIcon ApplicationIcon()
{
    InitIconResources();
    QIcon icon;
    icon.addPixmap(QPixmap(QStringLiteral(":/pelk/icons/pelk32.xpm")));
    icon.addPixmap(QPixmap(QStringLiteral(":/pelk/icons/pelk16.xpm")));
    return icon;
}

} // namespace pelk
