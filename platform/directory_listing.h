#pragma once

// The names in the current directory with what each entry is, read in one pass. Looking many names up one
// by one costs a system call each; a listing answers most of them from a few directory reads.

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>

namespace pelk::platform {

class DirectoryListing {
public:
    enum class Kind {
        RegularFile,
        Directory,
        Other // a symbolic link, a device, or a kind the file system does not tell: look it up to know
    };

    // Empty when the current directory cannot be read or holds more than `maxEntries` entries (reading it
    // would cost more than it saves).
    static std::optional<DirectoryListing> OfCurrentDirectory(std::size_t maxEntries);

    // Empty when no entry has exactly this name. A file system that folds letter case may still find the
    // name by a look-up.
    std::optional<Kind> find(const std::string& name) const;

private:
    std::unordered_map<std::string, Kind> m_entries;
};

} // namespace pelk::platform
