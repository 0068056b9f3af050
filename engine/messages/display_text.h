#pragma once

// Text on its way to a person — a status line, a terminal — made safe to show. Names come from files the
// program read, folders it listed and command lines, and a name may hold anything but '/' and NUL: a
// terminal would act on its escape sequences, and invalid bytes or direction marks would hide how it is
// spelt. Only the shown text is changed; the names on disk are used as they are.

#include <string>
#include <string_view>

namespace pelk {

// `text` in the C-like escapes of `ls --quoting-style=escape`, blanks kept: a backslash is "\\"; BEL, BS,
// TAB, LF, VT, FF and CR are "\a" "\b" "\t" "\n" "\v" "\f" "\r"; every other control byte, DEL, every byte
// that is not part of well-formed UTF-8, and the bytes of C1 controls and of the marks that reorder text
// (U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069) are "\ooo" in three octal digits. Everything else
// (printable UTF-8, Japanese included) is kept as it is.
std::string EscapedForDisplay(std::string_view text);

// `text` with every `marker` (a message's "%1", say) replaced by `insert`. An insert that itself holds the
// marker is left as it is.
std::string ReplaceMarker(std::string text, std::string_view marker, std::string_view insert);

} // namespace pelk
