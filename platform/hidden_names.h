#pragma once

// The names a pending file has in its folder before it is published, the same on every system: hidden (a
// leading dot), of one fixed length that fits every folder.

#include <string>
#include <string_view>

namespace pelk::platform {

// A name of its own: writers on several threads draw them at once.
std::string HiddenName();

enum class LetterCase {
    Kept,  // a file system that tells A from a
    Folded // one that ignores the case of A to Z, as those Windows writes do
};
// The one hidden name of a file to be published as `finalName`: FNV-1a of the name, A to Z folded first
// where `letterCase` says.
std::string HiddenNameFor(std::string_view finalName, LetterCase letterCase);

} // namespace pelk::platform
