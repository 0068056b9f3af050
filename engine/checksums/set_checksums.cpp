/*
 * Reads a set's checksum file for a join and writes one for a division. SetChecksumLines holds the
 * digests of one window of pieces and scans the file again when a piece outside it is asked for.
 * ChecksumWriter queues byte ranges of the source and turns their digests into lines as they come
 * in, ending with the source's own line. ChecksumCheck has to go through read, requireEveryPiece
 * and followJoinedFile, in that order, before pieceAppended, finishPieces and joinedFileMatches,
 * which rest on the queue of ranges that followJoinedFile creates while the check is active.
 */
#include "engine/checksums/set_checksums.h"

#include <algorithm>
#include <cerrno>
#include <charconv>

#include "engine/set/split_set_files.h"

namespace pelk {

namespace {

ChecksumFileError Conflict(std::size_t line, std::size_t otherLine)
{
    return {ChecksumFileError::Kind::ConflictingLine, line, otherLine, 0};
}

} // namespace

SetChecksumLines::SetChecksumLines(const platform::Folder& folder, const std::string& pieceBase,
                                   const SetLayout& layout, std::int32_t pieceCount, const std::string& targetName)
    : m_pieceBase(pieceBase)
    , m_layout(layout)
    , m_pieceCount(pieceCount)
    , m_targetName(targetName)
{
    const auto there = [&](const DigestAlgorithm* algorithm) {
        return folder.entry(ChecksumFileName(pieceBase, *algorithm)).has_value();
    };
    // Where several algorithms have a file here, the first in DigestAlgorithms() order is used and
    // the search stops there.
    const auto found = std::ranges::find_if(DigestAlgorithms(), there);
    if (found == DigestAlgorithms().end())
        return;
    m_present = true;
    m_algorithm = *found;
    const std::string name = ChecksumFileName(pieceBase, *m_algorithm);
    m_file = folder.openForReading(name);
    const std::optional<platform::FileInfo> opened = m_file.isOpen() ? m_file.status() : std::nullopt;
    if (!opened || !opened->isRegular) {
        m_error = ChecksumFileError{ChecksumFileError::Kind::CannotRead, 0, 0, m_file.errorCode()};
        return;
    }
    // Even a set without pieces is scanned, since the joined file's line and faults in the text
    // come out of this first scan.
    load(1);
}

bool SetChecksumLines::load(std::int32_t first)
{
    // The window ends kWindow pieces on or at the last piece. With 100000 pieces, first = 1 gives
    // last = 65536, and first = 65537 gives 65536 + 34464 = 100000. With no pieces last is 0 and
    // the slot vectors stay empty.
    const std::int32_t last = first - 1 + std::clamp(m_pieceCount - first + 1, 0, kWindow);
    m_first = first;
    m_digests.assign(static_cast<std::size_t>(last - first + 1), Digest{});
    m_lines.assign(m_digests.size(), 0);
    // Starts over with each scan, so a conflict is judged between two lines of the same pass;
    // m_joined, a member, outlives the change of window.
    std::size_t joinedLine = 0;
    m_error = ScanChecksumFile(
        m_file.descriptor(), *m_algorithm, ChecksumFileLineLimit(m_pieceCount),
        [&](const ChecksumEntry& entry) -> std::optional<ChecksumFileError> {
            if (entry.name == m_targetName) {
                if (joinedLine != 0 && *m_joined != entry.digest)
                    return Conflict(entry.line, joinedLine);
                if (joinedLine == 0)
                    joinedLine = entry.line;
                m_joined = entry.digest;
                return std::nullopt;
            }
            const std::optional<std::int32_t> n = PieceNumberOf(entry.name, m_pieceBase, m_layout, m_pieceCount);
            // Names that are no piece of this set are passed over, and so are pieces outside the
            // window: two conflicting lines for such a piece come to light when its own window is
            // loaded.
            if (!n || *n < first || *n > last)
                return std::nullopt;
            const auto slot = static_cast<std::size_t>(*n - first);
            // A repeated name with the same digest is accepted, and the slot keeps the first
            // line's number for a later conflict to point at.
            if (m_lines[slot] != 0 && m_digests[slot] != entry.digest)
                return Conflict(entry.line, m_lines[slot]);
            if (m_lines[slot] == 0)
                m_lines[slot] = entry.line;
            m_digests[slot] = entry.digest;
            return std::nullopt;
        });
    return !m_error;
}

std::string SetChecksumLines::faultPlace() const
{
    const std::string name = ChecksumFileName(m_pieceBase, *m_algorithm);
    return m_error && m_error->line != 0 ? name + ":" + std::to_string(m_error->line) : name;
}

std::optional<Digest> SetChecksumLines::piece(std::int32_t n)
{
    if (!m_present || m_error || n < 1 || n > m_pieceCount)
        return std::nullopt;
    // A piece before or past the window becomes the first of a new one. After a window of pieces 1
    // to 65536, n = 65537 lies 65536 places on, which equals the slot count, so it is loaded and
    // takes slot 0. Going back and forth between windows costs a scan per jump.
    if ((m_first == 0 || n < m_first || n - m_first >= static_cast<std::int64_t>(m_digests.size())) && !load(n))
        return std::nullopt;
    const auto slot = static_cast<std::size_t>(n - m_first);
    if (m_lines[slot] == 0)
        return std::nullopt;
    return m_digests[slot];
}

ChecksumWriter::ChecksumWriter(const platform::Folder& folder, const platform::File& source, std::uint64_t sourceSize,
                               mode_t permissions, const DigestAlgorithm& algorithm)
    : m_source(source)
    , m_file(platform::PendingFile::Create(folder, platform::WithoutExecute(permissions)))
    , m_pieces(source.descriptor(), SequentialDigest::Parts{true, true}, SequentialDigest::ReadAhead{}, algorithm)
    , m_sourceSize(sourceSize)
{
    m_pieces.digester().finish(sourceSize); // the source is complete: it is read beside the copy from the start
}

std::optional<int> ChecksumWriter::writeLine(Pieces::Digested&& piece)
{
    // A digest that failed without an errno, such as a short file's, is reported as EIO.
    if (piece.outcome.status != DigestOutcome::Status::Done)
        return piece.outcome.errorCode != 0 ? piece.outcome.errorCode : EIO;
    const std::string line = ChecksumLine(piece.outcome.digest, piece.payload);
    if (const platform::Moved written = m_file.file().writeFully(line.data(), line.size());
        written.bytes != line.size()) {
        m_writeFailed = true;
        return written.error;
    }
    return std::nullopt;
}

// Records an error and keeps the writer failed from then on. m_failed decides, not m_error, so an
// error whose code is 0 still stops the work.
bool ChecksumWriter::failed(std::optional<int> error)
{
    if (error) {
        m_error = *error;
        m_failed = true;
    }
    return m_failed;
}

bool ChecksumWriter::addPiece(const std::string& name, std::uint64_t offset, std::uint64_t length)
{
    const auto write = [this](Pieces::Digested&& piece) { return writeLine(std::move(piece)); };
    return !m_failed && !failed(m_pieces.add(m_source.descriptor(), offset, length, name, write));
}

std::optional<platform::PendingFile> ChecksumWriter::finish(const std::string& sourceName)
{
    const auto write = [this](Pieces::Digested&& piece) { return writeLine(std::move(piece)); };
    // Collects the queued pieces first, so that their lines precede the source's.
    if (m_failed || failed(m_pieces.collectAll(write)))
        return std::nullopt;
    const DigestOutcome whole = m_pieces.digester().result();
    if (whole.status != DigestOutcome::Status::Done || whole.bytesHashed != m_sourceSize) {
        m_error = whole.errorCode != 0 ? whole.errorCode : EIO;
        return std::nullopt;
    }
    const std::string line = ChecksumLine(whole.digest, sourceName);
    if (const platform::Moved written = m_file.file().writeFully(line.data(), line.size());
        written.bytes != line.size()) {
        m_error = written.error;
        m_writeFailed = true;
        return std::nullopt;
    }
    return std::move(m_file);
}

std::optional<MessageId> ChecksumCheck::read(const platform::Folder& folder, const std::string& pieceBase,
                                             std::int32_t pieceCount, const std::string& targetName,
                                             std::string& insert, const SetLayout& layout)
{
    auto lines = std::make_unique<SetChecksumLines>(folder, pieceBase, layout, pieceCount, targetName);
    if (!lines->present())
        return std::nullopt;
    // Set before the fault is looked at, so the caller has the file's name on success as well.
    // m_lines takes the reader over after that check, which leaves found() false for an unusable
    // file.
    insert = lines->faultPlace();
    if (lines->error())
        return MessageId::IDS_CHECKSUMUNUSABLE;
    m_lines = std::move(lines);
    m_pieceBase = pieceBase;
    m_layout = layout;
    m_pieceCount = pieceCount;
    return std::nullopt;
}

std::optional<MessageId> ChecksumCheck::requireEveryPiece(std::string& insert)
{
    for (std::int32_t n = 1; n <= m_pieceCount; ++n) {
        if (!m_lines->piece(n)) {
            // An empty digest has two causes: loading a later window turned up a fault in the
            // file, or the piece has no line.
            if (m_lines->error()) {
                insert = m_lines->faultPlace();
                return MessageId::IDS_CHECKSUMUNUSABLE;
            }
            insert = PieceName(m_pieceBase, m_layout, n);
            return MessageId::IDS_CHECKSUMLACKS;
        }
    }
    m_active = true;
    return std::nullopt;
}

std::optional<std::string> ChecksumCheck::Damaged(Ranges::Digested&& range)
{
    // A range that cannot be read back counts as damaged: it cannot be shown to be whole.
    if (range.outcome.status != DigestOutcome::Status::Done || range.outcome.digest != range.payload.digest)
        return std::move(range.payload.name);
    return std::nullopt;
}

void ChecksumCheck::followJoinedFile(int fd)
{
    m_joinedFile = fd;
    // Without an active check no queue is made and nothing is read back here; the whole file is
    // hashed beside the pieces if it has a line to compare with.
    if (m_active)
        m_ranges = std::make_unique<Ranges>(fd, SequentialDigest::Parts{m_lines->joinedFile().has_value(), true},
                                            SequentialDigest::ReadAhead{}, m_lines->algorithm());
}

std::optional<std::string> ChecksumCheck::pieceAppended(std::int32_t n, const std::string& name, std::uint64_t offset,
                                                        std::uint64_t length)
{
    // Must come once the piece's bytes are in place, as it lets the digester read up to the
    // piece's end: 50 bytes at offset 100 move that end to 150.
    m_ranges->digester().makeReadable(offset + length);
    const std::optional<Digest> digest = m_lines->piece(n);
    if (!digest)
        return name; // the checksum file changed under the join: nothing shows the piece whole
    return m_ranges->add(m_joinedFile, offset, length, {name, *digest}, Damaged);
}

std::optional<std::string> ChecksumCheck::finishPieces()
{
    return m_ranges->collectAll(Damaged);
}

bool ChecksumCheck::joinedFileMatches(std::uint64_t length)
{
    if (!m_lines->joinedFile())
        return true;
    // The digester needs the final length before its result is asked for. The byte count is
    // compared too, so a file cut short does not pass.
    m_ranges->digester().finish(length);
    const DigestOutcome whole = m_ranges->digester().result();
    return whole.status == DigestOutcome::Status::Done && whole.bytesHashed == length &&
           whole.digest == *m_lines->joinedFile();
}

} // namespace pelk
