/*
 * Converts a field's text to UTF-8 and leaves the decision to the model.
 */
#include "unsigned_field.h"

#include <QString>

#include "model/field_text.h"

namespace pelk {

std::optional<std::uint32_t> ReadUnsignedField(QStringView text)
{
    return model::ReadUnsignedField(text.toString().toStdString());
}

} // namespace pelk
