#include "set_checksums.h"

#include <cerrno>

#include "split_set_files.h"

namespace pelk {

std::optional<ChecksumParse> ReadSetChecksumFile(const platform::Folder& folder, const std::string& pieceBase,
                                                 std::int32_t pieceCount)
{
    const std::string name = ChecksumFileName(pieceBase);
    if (!folder.entry(name))
        return std::nullopt;
    platform::File file = folder.openForReading(name);
    const std::optional<platform::FileInfo> opened = file.isOpen() ? file.status() : std::nullopt;
    if (!opened || !opened->isRegular)
        return ChecksumParse{ChecksumList(std::vector<ChecksumEntry>{}),
                             ChecksumFileError{ChecksumFileError::Kind::CannotRead, 0, 0, file.errorCode()}};
    return ReadChecksumFile(file.descriptor(), ChecksumFileSizeLimit(pieceCount));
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
            errno = result->outcome.errorCode != 0 ? result->outcome.errorCode : EIO;
            return false;
        }
        const std::string line = ChecksumLine(result->outcome.digest, name);
        if (m_file.file().writeFully(line.data(), line.size()) != line.size())
            return false;
    }
    return true;
}

bool ChecksumWriter::addPiece(const std::string& name, std::uint64_t offset, std::uint64_t length)
{
    if (m_failed)
        return false;
    while (m_pool.full()) {
        if (!collect(true))
            return !(m_failed = true);
    }
    if (!m_pool.submit({m_source.descriptor(), offset, length, 0}))
        return !(m_failed = true);
    m_names.push_back(name);
    if (!collect(false))
        return !(m_failed = true);
    return true;
}

std::optional<platform::PendingFile> ChecksumWriter::finish(const std::string& sourceName)
{
    while (!m_failed && !m_names.empty()) {
        if (!collect(true))
            m_failed = true;
    }
    if (m_failed)
        return std::nullopt;
    const DigestOutcome whole = m_whole->result();
    if (whole.status != DigestOutcome::Status::Done || whole.bytesHashed != m_sourceSize) {
        errno = whole.errorCode != 0 ? whole.errorCode : EIO;
        return std::nullopt;
    }
    const std::string line = ChecksumLine(whole.digest, sourceName);
    if (m_file.file().writeFully(line.data(), line.size()) != line.size())
        return std::nullopt;
    return std::move(m_file);
}

std::optional<MessageId> ChecksumCheck::load(const platform::Folder& folder, const std::string& pieceBase,
                                             std::int32_t pieceCount, const std::string& targetName,
                                             std::string& insert, const SetLayout& layout)
{
    std::optional<ChecksumParse> parsed = ReadSetChecksumFile(folder, pieceBase, pieceCount);
    if (!parsed)
        return std::nullopt;
    insert = ChecksumFileName(pieceBase);
    if (parsed->error)
        return MessageId::IDS_CHECKSUMUNUSABLE;
    for (std::int32_t n = 1; n <= pieceCount; ++n) {
        if (std::string piece = PieceName(pieceBase, layout, n); !parsed->list.find(piece)) {
            insert = std::move(piece);
            return MessageId::IDS_CHECKSUMLACKS;
        }
    }
    m_list = std::move(parsed->list);
    m_target = m_list->find(targetName);
    m_pool = std::make_unique<DigestPool>();
    return std::nullopt;
}

std::optional<std::string> ChecksumCheck::collect(bool wait)
{
    while (!m_names.empty()) {
        std::optional<DigestPool::Result> result = wait ? m_pool->next() : m_pool->tryNext();
        if (!result)
            return std::nullopt;
        wait = false;
        std::string name = std::move(m_names.front());
        m_names.erase(m_names.begin());
        // A piece that cannot be read back counts as damaged: it cannot be shown to be whole.
        if (result->outcome.status != DigestOutcome::Status::Done ||
            result->outcome.digest != m_list->find(name)->digest)
            return name;
    }
    return std::nullopt;
}

std::optional<std::string> ChecksumCheck::submit(const std::string& name, int fd, std::uint64_t size)
{
    while (m_pool->full()) {
        if (std::optional<std::string> damaged = collect(true))
            return damaged;
    }
    if (!m_pool->submit({fd, 0, size, 0}))
        return name;
    m_names.push_back(name);
    return collect(false);
}

std::optional<std::string> ChecksumCheck::finishPieces()
{
    while (!m_names.empty()) {
        if (std::optional<std::string> damaged = collect(true))
            return damaged;
    }
    return std::nullopt;
}

void ChecksumCheck::followJoinedFile(int fd)
{
    if (m_target)
        m_whole = std::make_unique<SequentialDigest>(fd);
}

void ChecksumCheck::joinedFileReadable(std::uint64_t bytes)
{
    if (m_whole)
        m_whole->makeReadable(bytes);
}

bool ChecksumCheck::joinedFileMatches(std::uint64_t length)
{
    if (!m_whole)
        return true;
    m_whole->finish(length);
    const DigestOutcome whole = m_whole->result();
    return whole.status == DigestOutcome::Status::Done && whole.digest == m_target->digest;
}

} // namespace pelk
