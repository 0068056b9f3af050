#pragma once

// Splitting a path into drive, folder, name and extension. Every name of a split set is derived here.

#include <string>
#include <string_view>

namespace pelk {

struct PathParts {
    std::string drive;     // "D:" when the second byte is a colon
    std::string folder;    // up to and including the last slash or backslash
    std::string name;      // between folder and extension; may be empty
    std::string extension; // from the last dot after the folder, dot included

    std::string nameWithExtension() const { return name + extension; }
};

// How the bytes of a path are grouped into characters.
enum class CodeSet {
    SingleByte, // every byte one character; UTF-8 is safe here too, as no byte of a sequence is ASCII
    ShiftJis,   // a lead byte's trail byte is never a separator or a dot
};

// The code set of the process's locale (Shift_JIS/CP932 or anything else).
CodeSet ProcessCodeSet();

// Splits `path` into its four parts, each cut to its first 255 bytes.
PathParts SplitPath(std::string_view path, CodeSet codeSet);
PathParts SplitPath(std::string_view path);

// The extension compared with ".plk" without regard to the case of A to Z.
bool HasInfoFileExtension(std::string_view path);

} // namespace pelk
