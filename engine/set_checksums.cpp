/*
 * Reads, writes and checks the checksum lines of a set of pieces. SetChecksumLines scans the file
 * and holds the digests of one window of piece numbers at a time, scanning again when a piece
 * outside it is asked for. ChecksumWriter hands byte ranges of the source to a digest pool and
 * writes each result as a line, with the whole source's line last. ChecksumCheck compares the
 * expected digests with ranges read back from the joined file, so load() comes first, then
 * followJoinedFile(), pieceAppended() per piece, finishPieces() and joinedFileMatches().
 */
#include "set_checksums.h"

#include <algorithm>
#include <cerrno>
#include <charconv>

#include "split_set_files.h"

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
    const std::string name = ChecksumFileName(pieceBase);
    // No such entry leaves m_present false without an error; an entry that is there but is no
    // readable regular file is an error.
    if (!folder.entry(name))
        return;
    m_present = true;
    m_file = folder.openForReading(name);
    const std::optional<platform::FileInfo> opened = m_file.isOpen() ? m_file.status() : std::nullopt;
    if (!opened || !opened->isRegular) {
        m_error = ChecksumFileError{ChecksumFileError::Kind::CannotRead, 0, 0, m_file.errorCode()};
        return;
    }
    load(1);
}

// Replaces the window with pieces first to last, at most kWindow of them. With 10 pieces and first
// 8 the clamp gets 3, so last is 10 if the window holds that many; with no pieces last is 0 and
// the window is empty.
bool SetChecksumLines::load(std::int32_t first)
{
    const std::int32_t last = first - 1 + std::clamp(m_pieceCount - first + 1, 0, kWindow);
    m_first = first;
    m_digests.assign(static_cast<std::size_t>(last - first + 1), Sha256Digest{});
    m_lines.assign(m_digests.size(), 0);
    std::size_t joinedLine = 0;
    m_error = ScanChecksumFile(
        m_file.descriptor(), ChecksumFileLineLimit(m_pieceCount),
        [&](const ChecksumEntry& entry) -> std::optional<ChecksumFileError> {
            if (entry.name == m_targetName) {
                // A repeated name is accepted while its digest stays the same; a differing one is
                // a conflict with the first line that gave it.
                if (joinedLine != 0 && *m_joined != entry.digest)
                    return Conflict(entry.line, joinedLine);
                if (joinedLine == 0)
                    joinedLine = entry.line;
                m_joined = entry.digest;
                return std::nullopt;
            }
            const std::optional<std::int32_t> n = PieceNumberOf(entry.name, m_pieceBase, m_layout, m_pieceCount);
            // Lines outside the window are passed over, so a conflict between them shows only once
            // their own window is loaded.
            if (!n || *n < first || *n > last)
                return std::nullopt;
            const auto slot = static_cast<std::size_t>(*n - first);
            if (m_lines[slot] != 0 && m_digests[slot] != entry.digest)
                return Conflict(entry.line, m_lines[slot]);
            if (m_lines[slot] == 0)
                m_lines[slot] = entry.line;
            m_digests[slot] = entry.digest;
            return std::nullopt;
        });
    return !m_error;
}

std::optional<Sha256Digest> SetChecksumLines::piece(std::int32_t n)
{
    if (!m_present || m_error || n < 1 || n > m_pieceCount)
        return std::nullopt;
    // m_first is 0 until a window is loaded. The new window starts at n itself, so asking in
    // rising order costs one scan per window, while going back below m_first scans again.
    if ((m_first == 0 || n < m_first || n - m_first >= static_cast<std::int64_t>(m_digests.size())) && !load(n))
        return std::nullopt;
    const auto slot = static_cast<std::size_t>(n - m_first);
    // Line number 0 marks a slot that no line filled; the digest alone does not tell.
    if (m_lines[slot] == 0)
        return std::nullopt;
    return m_digests[slot];
}

ChecksumWriter::ChecksumWriter(const platform::Folder& folder, const platform::File& source, std::uint64_t sourceSize,
                               mode_t permissions)
    : m_source(source)
    , m_file(platform::PendingFile::Create(folder, permissions))
    , m_whole(std::make_unique<SequentialDigest>(source.descriptor()))
    , m_sourceSize(sourceSize)
{
    m_whole->finish(sourceSize); // the source is complete: its digest runs beside the copy from the start
}

// Waits for one result at most, then takes whatever else is ready. Each result is paired with the
// oldest name, which relies on the pool handing results back in the order of submission.
bool ChecksumWriter::collect(bool wait)
{
    while (!m_names.empty()) {
        std::optional<DigestPool::Result> result = wait ? m_pool.next() : m_pool.tryNext();
        if (!result)
            return true;
        wait = false;
        const std::string name = std::move(m_names.front());
        m_names.erase(m_names.begin());
        if (result->outcome.status != DigestOutcome::Status::Done) {
            // EIO stands in for a missing error code, so a failure does not leave m_error at 0.
            m_error = result->outcome.errorCode != 0 ? result->outcome.errorCode : EIO;
            return false;
        }
        const std::string line = ChecksumLine(result->outcome.digest, name);
        if (m_file.file().writeFully(line.data(), line.size()).bytes != line.size()) {
            m_error = errno != 0 ? errno : EIO;
            return false;
        }
    }
    return true;
}

bool ChecksumWriter::addPiece(const std::string& name, std::uint64_t offset, std::uint64_t length)
{
    if (m_failed)
        return false;
    while (m_pool.full()) {
        // The assignment yields true, so this line records the failure and returns false; later
        // calls then stop at once.
        if (!collect(true))
            return !(m_failed = true);
    }
    if (!m_pool.submit({m_source.descriptor(), offset, length, 0})) {
        m_error = EIO;
        return !(m_failed = true);
    }
    // Added only after the submit succeeded: a name without a job would shift every later digest
    // onto the wrong piece.
    m_names.push_back(name);
    if (!collect(false))
        return !(m_failed = true);
    return true;
}

std::optional<platform::PendingFile> ChecksumWriter::finish(const std::string& sourceName)
{
    // Every piece line has to be written before the source's own line goes in below.
    while (!m_failed && !m_names.empty()) {
        if (!collect(true))
            m_failed = true;
    }
    if (m_failed)
        return std::nullopt;
    const DigestOutcome whole = m_whole->result();
    // The byte count catches a digest that ended without covering the size given at construction.
    if (whole.status != DigestOutcome::Status::Done || whole.bytesHashed != m_sourceSize) {
        m_error = whole.errorCode != 0 ? whole.errorCode : EIO;
        return std::nullopt;
    }
    const std::string line = ChecksumLine(whole.digest, sourceName);
    if (m_file.file().writeFully(line.data(), line.size()).bytes != line.size()) {
        m_error = errno != 0 ? errno : EIO;
        return std::nullopt;
    }
    // The pending file leaves the writer here, so finish() can be called only once.
    return std::move(m_file);
}

std::optional<MessageId> ChecksumCheck::load(const platform::Folder& folder, const std::string& pieceBase,
                                             std::int32_t pieceCount, const std::string& targetName,
                                             std::string& insert, const SetLayout& layout)
{
    auto lines = std::make_unique<SetChecksumLines>(folder, pieceBase, layout, pieceCount, targetName);
    if (!lines->present())
        return std::nullopt;
    insert = ChecksumFileName(pieceBase);
    if (lines->error())
        return MessageId::IDS_CHECKSUMUNUSABLE;
    // Asks for every piece up front, so that a missing line refuses the join before anything is
    // appended. This moves the window to the last pieces; a set larger than one window is scanned
    // again as the join starts over at piece 1.
    for (std::int32_t n = 1; n <= pieceCount; ++n) {
        if (!lines->piece(n)) {
            if (lines->error())
                return MessageId::IDS_CHECKSUMUNUSABLE;
            insert = PieceName(pieceBase, layout, n);
            return MessageId::IDS_CHECKSUMLACKS;
        }
    }
    // Set only after all lines were found; pieceAppended() dereferences both members and needs
    // them in place.
    m_lines = std::move(lines);
    m_pool = std::make_unique<DigestPool>();
    return std::nullopt;
}

// Empty means either that no damage was found or that no further result is ready; m_pending tells
// the two apart.
std::optional<std::string> ChecksumCheck::collect(bool wait)
{
    while (!m_pending.empty()) {
        std::optional<DigestPool::Result> result = wait ? m_pool->next() : m_pool->tryNext();
        if (!result)
            return std::nullopt;
        wait = false;
        Expected expected = std::move(m_pending.front());
        m_pending.pop_front();
        // A range that cannot be read back counts as damaged: it cannot be shown to be whole.
        if (result->outcome.status != DigestOutcome::Status::Done || result->outcome.digest != expected.digest)
            return std::move(expected.name);
    }
    return std::nullopt;
}

// The descriptor serves the piece digests as well as the whole one, so this must come before the
// first pieceAppended(), and after load(), which provides m_lines.
void ChecksumCheck::followJoinedFile(int fd)
{
    m_joinedFile = fd;
    if (m_lines && m_lines->joinedFile())
        m_whole = std::make_unique<SequentialDigest>(fd);
}

// The name returned may be that of an earlier piece whose digest has only now come in.
std::optional<std::string> ChecksumCheck::pieceAppended(std::int32_t n, const std::string& name, std::uint64_t offset,
                                                        std::uint64_t length)
{
    // Lets the whole digest read up to the end of this piece: offset 200 and length 100 release
    // the first 300 bytes.
    if (m_whole)
        m_whole->makeReadable(offset + length);
    const std::optional<Sha256Digest> digest = m_lines->piece(n);
    if (!digest)
        return name; // the checksum file changed under the join: nothing shows the piece whole
    while (m_pool->full()) {
        if (std::optional<std::string> damaged = collect(true))
            return damaged;
    }
    if (!m_pool->submit({m_joinedFile, offset, length, n}))
        return name;
    m_pending.push_back({name, *digest});
    return collect(false);
}

std::optional<std::string> ChecksumCheck::finishPieces()
{
    while (!m_pending.empty()) {
        if (std::optional<std::string> damaged = collect(true))
            return damaged;
    }
    return std::nullopt;
}

bool ChecksumCheck::joinedFileMatches(std::uint64_t length)
{
    // Without a line for the joined file there is nothing to compare, and the join passes on its
    // pieces alone.
    if (!m_whole)
        return true;
    m_whole->finish(length);
    const DigestOutcome whole = m_whole->result();
    return whole.status == DigestOutcome::Status::Done && whole.bytesHashed == length &&
           whole.digest == *m_lines->joinedFile();
}

} // namespace pelk
