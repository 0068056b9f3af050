#pragma once

// Names read from a form's field into room of a fixed size.

#include <QByteArray>

namespace pelk {

// The first `limit` bytes of `name`; where the name is UTF-8 the cut keeps whole characters.
QByteArray LimitBytes(QByteArray name, qsizetype limit);

} // namespace pelk
