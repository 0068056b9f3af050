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
    ShiftJis,   // a lead byte and a valid trail byte are one character: that trail may be a backslash,
                // never a slash or a dot; a lead byte without one stands alone
};

// The code set of the process's locale (Shift_JIS/CP932 or anything else).
CodeSet ProcessCodeSet();

// Splits `path` into its four parts, each cut to its first 255 bytes.
PathParts SplitPath(std::string_view path, CodeSet codeSet);
PathParts SplitPath(std::string_view path);

// The extension compared with ".plk" without regard to the case of A to Z.
bool HasInfoFileExtension(std::string_view path);

// Whether the last entry of a local path (after its last slash) holds a backslash, which SplitPath, and so
// every name of a set and an info file's line 1, reads as a folder separator: such a file would divide into
// a set of another name, and Windows cannot hold the name at all. (On Windows the command line's paths
// carry slashes only.)
bool EntryNameHoldsBackslash(std::string_view path);

// Whether a name taken from a path by SplitPath (the name and extension of an info file's line 1, say) names
// one entry inside a folder: not empty, not "." or "..", and free of slashes and NUL bytes.
bool IsUsableEntryName(std::string_view name);

} // namespace pelk
