/*
 * Cuts a name by bytes, stepping back where the cut would split a UTF-8 character.
 */
#include "field_text.h"

namespace pelk {

QByteArray LimitBytes(QByteArray name, qsizetype limit)
{
    if (name.size() <= limit)
        return name;
    qsizetype cut = limit;
    if (name.isValidUtf8()) {
        // With limit 254 and a character in bytes 253 to 255, cut moves back to 253 and drops it
        // whole.
        while (cut > 0 && (static_cast<unsigned char>(name.at(cut)) & 0xC0) == 0x80)
            --cut;
    }
    name.truncate(cut);
    return name;
}

} // namespace pelk
