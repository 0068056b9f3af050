#pragma once

// The icons of res/icons/ as Qt images.

#include <QIcon>
#include <QPixmap>

namespace pelk {

// Icon 128: the application icon, images of 32x32 and 16x16 pixels.
QIcon ApplicationIcon();
// Icon 129, the document icon (32x32), is in the resources as ":/pelk/icons/document32.xpm" once
// ApplicationIcon() has been called; no window uses it.

} // namespace pelk
