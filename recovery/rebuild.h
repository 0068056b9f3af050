#pragma once

// Finding which slices of the protected files are missing or damaged, and rebuilding them from the
// recovery slices: a file's slice is good only where the file holds all its bytes and they match the
// slice's MD5 and CRC-32; a file of the wrong length, a missing one and a damaged one are rebuilt whole
// into a pending file that is proven to match its description before it is handed back.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/folder.h"
#include "platform/pending_file.h"
#include "recovery_reader.h"

namespace pelk::recovery {

struct FileCondition {
    std::string name;                          // as the description gives it
    std::uint64_t length = 0;                  // as the description gives it
    std::optional<std::uint64_t> actualLength; // empty: absent, not a regular file or not a plain name
    std::vector<bool> goodSlices;
    std::uint32_t missingSlices() const;
    bool whole() const { return missingSlices() == 0 && actualLength == length; }
};

struct Assessment {
    bool usable = false; // a main packet and a description of every file in the set
    std::vector<FileCondition> files;           // the recovery set in its order
    std::vector<platform::File> opened;         // the files as found, open for reading
    std::uint32_t missingSlices = 0;
    std::uint32_t recoverySlices = 0;
    // Recovery slices still needed beyond those there are (0: enough to rebuild, matrices aside).
    std::uint32_t shortBy() const { return missingSlices > recoverySlices ? missingSlices - recoverySlices : 0; }
    const FileCondition* find(const std::string& name) const;
};

// Checks every described file in `folder` against `data`, on `workers` threads.
Assessment Assess(const platform::Folder& folder, const RecoveryData& data, unsigned workers);

struct RebuiltFile {
    std::string name;
    platform::PendingFile file; // complete, proven, not yet named
};

struct RebuildOutcome {
    enum class Status { Done, NotEnough, TooMuchLost, ReadFailed, WriteFailed, NotProven, Interrupted };
    Status status = Status::Done;
    std::uint32_t shortBy = 0; // NotEnough: recovery slices still needed
    std::uint32_t lost = 0;    // TooMuchLost: the slices lost
    std::string file;          // what a failure is about
    int errorCode = 0;
    std::vector<RebuiltFile> files;
};

// Rebuilds every file that is not whole and that `mayWrite` accepts, into pending files in `folder` with
// `permissions`; slices of other files are solved for but not written. Nothing is written when the
// recovery slices cannot rebuild every missing slice, or when so many are lost that the matrices that
// rebuild them would pass a few MiB (TooMuchLost).
RebuildOutcome Rebuild(const platform::Folder& folder, const RecoveryData& data, const Assessment& assessment,
                       const std::function<bool(const std::string&)>& mayWrite, mode_t permissions,
                       unsigned workers);

} // namespace pelk::recovery
