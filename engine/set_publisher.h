#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "display_sinks.h"
#include "platform/folder.h"
#include "platform/pending_file.h"

namespace pelk {

// Gives the complete files of a division their final names, in the order they were handed over, each
// replacing what held its name. When durable, a file's bytes are on the medium before it gets its name, and
// finish() makes the names durable too. Small files are held back and flushed together, so that a set of
// thousands of tiny pieces pays for one flush of the file system instead of one per piece; a file that is
// held has no name yet, and is published by the next flush().
class SetPublisher {
public:
    // `mayReplace` is asked about a name before a file replaces an entry that holds it; false stops the
    // publication (the entry is the source itself, say) and the run with it.
    SetPublisher(const platform::Folder& folder, bool durable, std::function<bool(const std::string&)> mayReplace);

    enum class Result { Published, Refused, Failed };

    // Takes a complete file of `size` bytes (times set) to be published under `name`.
    Result add(platform::PendingFile file, const std::string& name, std::uint64_t size);
    // Publishes every held file.
    Result flush();
    // Publishes every held file and makes the folder's entries durable.
    Result finish();

    // The file that failed or was refused, and the system's errno.
    const FailureDetail& failure() const { return m_failure; }

private:
    struct Held {
        platform::PendingFile file;
        std::string name;
        std::uint64_t size;
    };
    Result publish(Held& held);
    Result fail(const std::string& name, int error);

    const platform::Folder& m_folder;
    bool m_durable;
    std::function<bool(const std::string&)> m_mayReplace;
    std::vector<Held> m_held;
    std::uint64_t m_heldBytes = 0;
    FailureDetail m_failure;
};

} // namespace pelk
