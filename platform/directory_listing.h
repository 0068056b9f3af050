#pragma once

// The entries of the current directory with what each is, read in one pass. Looking many names up one by
// one costs a system call each; one listing answers most of them from a few directory reads.

#include <cstddef>
#include <functional>
#include <string_view>

namespace pelk::platform {

enum class EntryKind {
    RegularFile,
    Directory,
    Other // a symbolic link, a device, or a kind the file system does not tell: look it up to know
};

// Calls `visit` for every entry of the current directory. False when the directory cannot be read or holds
// more than `maxEntries` entries (reading it would cost more than it saves); `visit` may have seen some.
bool ListCurrentDirectory(std::size_t maxEntries, const std::function<void(std::string_view, EntryKind)>& visit);

} // namespace pelk::platform
