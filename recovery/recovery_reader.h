#pragma once

// Reading the recovery files that lie beside a set: NAME.par2 and NAME.volX+Y.par2, whoever made them. Every
// packet is checked against its MD5 before it is used; packets of other sets, malformed ones and ones that
// fail their MD5 are passed over, and a damaged stretch is skipped to the next packet. Memory stays bounded
// by the limits in packets.h whatever the files hold: recovery slices are noted by position, never loaded.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "packets.h"
#include "platform/file_system.h"
#include "platform/folder.h"

namespace pelk::recovery {

struct RecoverySliceRef {
    std::size_t file = 0;        // index into RecoveryData::files
    std::uint64_t dataOffset = 0; // of the slice's bytes in that file
    std::uint32_t exponent = 0;
};

struct DescribedFile {
    FileId id{};
    std::optional<FileDescriptionBody> description;
    std::optional<std::vector<SliceChecksum>> checksums; // ReadRecoveryFiles: only of the right count
};

struct RecoveryData {
    std::vector<std::string> fileNames; // the recovery files that were read
    std::vector<platform::File> files;  // open, for the slices' bytes
    std::optional<SetId> setId;         // empty: no usable main packet anywhere
    std::uint64_t sliceSize = 0;
    std::vector<DescribedFile> described;          // the recovery set in the main packet's order
    std::vector<RecoverySliceRef> recoverySlices;  // distinct exponents, each packet's MD5 checked
    std::uint64_t passedOver = 0;                  // packets of this set refused as malformed or damaged
    bool unreadable = false; // the files are there, but MD5, which every packet needs, cannot be computed
};

// Scans one open file for main packets and returns the first whose MD5 and set id hold.
struct MainFound {
    SetId setId{};
    MainBody main;
};
std::optional<MainFound> FindMainPacket(const platform::File& file);

// The recovery files of the base name `baseName` in `folder` (regular files only), read on `workers`
// threads: the set is the one NAME.par2's main packet names, else the first volume's. Of a set whose slices
// are larger than `mostSliceSize` only the main packet is read. Holes are skipped; an interrupting signal
// ends the reading early.
RecoveryData ReadRecoveryFiles(const platform::Folder& folder, const std::string& baseName, unsigned workers,
                               std::uint64_t mostSliceSize = kLargestSliceSize);

// ReadRecoveryFiles of NAME.par2 alone: what the index file says of the set (its main packet, descriptions and
// checksums, normally without recovery slices), for a look that the volumes' slices would make long.
RecoveryData ReadIndexFile(const platform::Folder& folder, const std::string& baseName);

// The same for recovery files of any names, open for reading (regular files only): the set is the one of the
// first that holds a main packet.
struct NamedRecoveryFile {
    std::string name; // as a message names it
    platform::File file;
};
RecoveryData ReadRecoveryFiles(std::vector<NamedRecoveryFile> files, unsigned workers,
                               std::uint64_t mostSliceSize = kLargestSliceSize);

} // namespace pelk::recovery
