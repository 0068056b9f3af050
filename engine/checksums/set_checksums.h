#pragma once

// A set's checksum file, NAME.sha256 (the extension is its digest algorithm's), in the text sha256sum writes:
// one line per piece in order, then one for the joined file under the name the info file records. Written
// beside a division, checked on every join.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/checksums/checksum_file.h"
#include "engine/digest/digest_jobs.h"
#include "engine/digest/digest_queue.h"
#include "engine/digest/sequential_digest.h"
#include "platform/file_system.h"
#include "platform/folder.h"
#include "platform/pending_file.h"
#include "engine/set/set_layout.h"
#include "engine/messages/status_messages.h"

namespace pelk {

// The lines a set's checksum file gives its pieces and its joined file, read from the file as
// they are asked for: memory for a window of pieces whatever the file holds. Pieces asked for in ascending
// order cost one read of the file per window of kWindow pieces.
class SetChecksumLines {
public:
    static constexpr std::int32_t kWindow = 1 << 16;

    // Looks for `pieceBase`'s checksum file of each known algorithm in `folder` and, at the first there is,
    // reads it through once, which finds any fault in it and the line of `targetName`.
    SetChecksumLines(const platform::Folder& folder, const std::string& pieceBase, const SetLayout& layout,
                     std::int32_t pieceCount, const std::string& targetName);

    bool present() const { return m_present; }
    // The algorithm of the file found; the default one while none is.
    const DigestAlgorithm& algorithm() const { return *m_algorithm; }
    // Why the file there cannot be used (not a regular file, unreadable, malformed, too long); empty while
    // it can.
    const std::optional<ChecksumFileError>& error() const { return m_error; }
    // The file the fault is in, with its line where one is at fault: "NAME.sha256:LINE", else "NAME.sha256";
    // the insert of IDS_CHECKSUMUNUSABLE.
    std::string faultPlace() const;
    // The digest on piece n's line (1 <= n <= the count); empty when the file has none for it or has turned
    // out unusable (error() then says why).
    std::optional<Digest> piece(std::int32_t n);
    const std::optional<Digest>& joinedFile() const { return m_joined; }

private:
    bool load(std::int32_t first);

    platform::File m_file;
    const DigestAlgorithm* m_algorithm = &DefaultDigest();
    std::string m_pieceBase;
    SetLayout m_layout;
    std::int32_t m_pieceCount;
    std::string m_targetName;
    bool m_present = false;
    std::optional<ChecksumFileError> m_error;
    std::optional<Digest> m_joined;
    std::int32_t m_first = 0; // the window's first piece; 0 before one is loaded
    std::vector<Digest> m_digests;
    std::vector<std::size_t> m_lines; // the line each window slot came from; 0 for none
};

// Digests a division's pieces from the source while the pieces are written, and the whole source beside
// them, from one read of the source, into a pending checksum file. Memory stays bounded: lines are written
// as their digests come in.
class ChecksumWriter {
public:
    // `source` stays open and unchanged for the writer's life; `algorithm` is available.
    ChecksumWriter(const platform::Folder& folder, const platform::File& source, std::uint64_t sourceSize,
                   mode_t permissions, const DigestAlgorithm& algorithm);

    bool isOpen() const { return m_file.isOpen(); }
    // The piece `name` holds the source's bytes [offset, offset + length). False when a digest failed, or
    // the line of an earlier piece, written as its digest came in, could not be (writeFailed()).
    bool addPiece(const std::string& name, std::uint64_t offset, std::uint64_t length);
    // Ends the file with the source's line under `sourceName`; the complete file, ready to publish, or
    // empty when a digest or a write failed (errorCode() tells).
    std::optional<platform::PendingFile> finish(const std::string& sourceName);
    // The errno of the first failure (of the file's creation too); 0 while none.
    int errorCode() const { return m_file.isOpen() || m_error != 0 ? m_error : m_file.errorCode(); }
    // Whether the failure was the checksum file's own write rather than a read of the source.
    bool writeFailed() const { return m_writeFailed; }

private:
    // Writes a piece's line; the errno that stops the file, if any.
    using Pieces = DigestQueue<std::string, SequentialDigest>; // each piece's range with its name
    std::optional<int> writeLine(Pieces::Digested&& piece);
    bool failed(std::optional<int> error);

    const platform::File& m_source;
    platform::PendingFile m_file;
    Pieces m_pieces; // and the whole source
    std::uint64_t m_sourceSize;
    bool m_failed = false;
    bool m_writeFailed = false;
    int m_error = 0;
};

// Proves a join against the checksum file that lies beside the pieces, if one does: the joined file itself
// is read back as it is written, each piece's range in it against that piece's line, the whole file against
// its own line when there is one. What is checked is what will be published, whatever happens to a piece
// meanwhile.
class ChecksumCheck {
public:
    // Reads `pieceBase`'s checksum file from `folder`. Without one nothing is checked (found() and active()
    // are false); one that cannot be read or is malformed gives IDS_CHECKSUMUNUSABLE, which refuses the join,
    // with the file in `insert` (where the file is found, its name).
    std::optional<MessageId> read(const platform::Folder& folder, const std::string& pieceBase, std::int32_t pieceCount,
                                  const std::string& targetName, std::string& insert, const SetLayout& layout = {});
    bool found() const { return m_lines != nullptr; }
    // The algorithm of the file found, which the join asks this machine for before it goes on.
    const DigestAlgorithm& algorithm() const { return m_lines->algorithm(); }
    // Once the join found the algorithm available: the message that refuses it where the file turns out
    // unusable or lacks a piece's line, with the file or piece in `insert`; active() afterwards.
    std::optional<MessageId> requireEveryPiece(std::string& insert);

    bool active() const { return m_active; }

    // Follows the joined file being written on `fd`, which must be open for reading: one read of it gives
    // every piece's range and the whole file.
    void followJoinedFile(int fd);
    // Piece n, called `name`, is in place in the joined file at [offset, offset + length): that range is read
    // back and checked. Returns the first piece found damaged so far, if any.
    std::optional<std::string> pieceAppended(std::int32_t n, const std::string& name, std::uint64_t offset,
                                             std::uint64_t length);
    // Waits for every piece's range; the first damaged piece, if any.
    std::optional<std::string> finishPieces();
    // True when the joined file of `length` bytes matches its own line, or has none.
    bool joinedFileMatches(std::uint64_t length);

private:
    struct Expected {
        std::string name;
        Digest digest;
    };
    using Ranges = DigestQueue<Expected, SequentialDigest>;
    // The piece's name when its range does not match its line.
    static std::optional<std::string> Damaged(Ranges::Digested&& range);

    std::unique_ptr<SetChecksumLines> m_lines;
    std::string m_pieceBase;
    SetLayout m_layout;
    std::int32_t m_pieceCount = 0;
    bool m_active = false;
    int m_joinedFile = -1;
    std::unique_ptr<Ranges> m_ranges; // and the whole joined file when it has a line
};

} // namespace pelk
