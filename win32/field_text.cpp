/*
 * Shortens UTF-8 text to a byte limit without splitting a character.
 */
#include "field_text.h"

namespace pelk::win32 {

std::string LimitBytes(std::string name, std::size_t limit)
{
    if (name.size() <= limit)
        return name;
    std::size_t cut = limit;
    // Bytes of the form 10xxxxxx continue a character; a three-byte character cut after its second
    // byte goes entirely.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    name.resize(cut);
    return name;
}

} // namespace pelk::win32
