/*
 * Passes the name to the model's LimitBytes() and converts the result back.
 */
#include "field_text.h"

#include "model/field_text.h"

namespace pelk {

QByteArray LimitBytes(QByteArray name, qsizetype limit)
{
    return QByteArray::fromStdString(model::LimitBytes(name.toStdString(), static_cast<std::size_t>(limit)));
}

} // namespace pelk
