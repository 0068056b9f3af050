#pragma once

// A set's checksum file, NAME.sha256, in the text sha256sum writes: one line per piece in order, then one for
// the joined file under the name the info file records. Written beside a division, checked on every join.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "checksum_file.h"
#include "digest_jobs.h"
#include "platform/file_system.h"
#include "platform/folder.h"
#include "platform/pending_file.h"
#include "set_layout.h"
#include "status_messages.h"

namespace pelk {

// The checksum file of the set `pieceBase` in `folder`: empty when there is none; a parse with its error set
// when one is there but cannot be used (not a regular file, unreadable, malformed).
std::optional<ChecksumParse> ReadSetChecksumFile(const platform::Folder& folder, const std::string& pieceBase,
                                                 std::int32_t pieceCount);

// Digests a division's pieces from the source while the pieces are written, and the whole source beside
// them, into a pending checksum file. Memory stays bounded: lines are written as their digests come in.
class ChecksumWriter {
public:
    // `source` stays open and unchanged for the writer's life.
    ChecksumWriter(const platform::Folder& folder, const platform::File& source, std::uint64_t sourceSize,
                   mode_t permissions);

    bool isOpen() const { return m_file.isOpen(); }
    // The piece `name` holds the source's bytes [offset, offset + length). False when a digest failed.
    bool addPiece(const std::string& name, std::uint64_t offset, std::uint64_t length);
    // Ends the file with the source's line under `sourceName`; the complete file, ready to publish, or
    // empty when a digest or a write failed (errno tells).
    std::optional<platform::PendingFile> finish(const std::string& sourceName);

private:
    bool collect(bool wait);

    const platform::File& m_source;
    platform::PendingFile m_file;
    DigestPool m_pool;
    std::unique_ptr<SequentialDigest> m_whole;
    std::uint64_t m_sourceSize;
    std::vector<std::string> m_names; // of the pieces submitted and not yet collected, oldest first
    bool m_failed = false;
};

// Checks a join against the checksum file that lies beside the pieces, if one does: each piece as it is
// appended, the joined file before it is published.
class ChecksumCheck {
public:
    // Reads `pieceBase`.sha256 from `folder`. Without one nothing is checked (active() is false); one that
    // cannot be read, is malformed or lacks a piece's line gives the message that refuses the join, with
    // the file or piece it names in `insert`.
    std::optional<MessageId> load(const platform::Folder& folder, const std::string& pieceBase, std::int32_t pieceCount,
                                  const std::string& targetName, std::string& insert, const SetLayout& layout = {});

    bool active() const { return m_list.has_value(); }
    // Whether the joined file has a line of its own (a checksum file made after the division has none).
    bool checksJoinedFile() const { return m_target != nullptr; }

    // Starts the digest of piece `name`, open on `fd` with `size` bytes. Returns the first piece found
    // damaged so far, if any.
    std::optional<std::string> submit(const std::string& name, int fd, std::uint64_t size);
    // Waits for every piece's digest; the first damaged piece, if any.
    std::optional<std::string> finishPieces();
    // Follows the joined file being written on `fd` (open for reading).
    void followJoinedFile(int fd);
    void joinedFileReadable(std::uint64_t bytes);
    // True when the joined file of `length` bytes matches its line.
    bool joinedFileMatches(std::uint64_t length);

private:
    std::optional<std::string> collect(bool wait);

    std::optional<ChecksumList> m_list;
    const ChecksumEntry* m_target = nullptr;
    std::unique_ptr<DigestPool> m_pool;
    std::unique_ptr<SequentialDigest> m_whole;
    std::vector<std::string> m_names; // submitted, not yet collected
};

} // namespace pelk
