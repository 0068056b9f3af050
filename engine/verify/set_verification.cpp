#include "engine/verify/set_verification.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <memory>
#include <vector>
#include <optional>

#include "engine/checksums/checksum_file.h"
#include "engine/digest/digest_jobs.h"
#include "engine/digest/digest_queue.h"
#include "engine/set/piece_lookup.h"
#include "platform/descriptor.h"
#include "platform/folder.h"
#include "platform/interruption.h"
#include "platform/pending_file.h"
#include "platform/run_lock.h"
#include "engine/publish/run_folder.h"
#include "engine/checksums/set_checksums.h"
#include "engine/recover/set_recovery.h"
#include "engine/set/split_set_files.h"

namespace pelk {
namespace {

// Checking pieces costs only reads: more workers than a copy leaves room for pay off.
constexpr unsigned kMostVerifyingWorkers = 8;
// Lines of missing pieces shown before the rest are only counted: a screenful.
constexpr int kMostMissingLines = 20;

// Whether the pieces of `set`, read in order, are the file `expected` is the digest of; empty when a piece
// cannot be read or a signal arrives.
std::optional<bool> JoinedFileMatches(const platform::Folder& folder, const NamedSet& set,
                                      const DigestAlgorithm& algorithm, const Digest& expected)
{
    constexpr std::size_t kBlock = std::size_t{1} << 20;
    auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(kBlock);
    const std::unique_ptr<Hasher> whole = algorithm.start();
    for (std::int32_t n = 1; n <= set.pieceCount; ++n) {
        const platform::File piece = folder.openForReading(PieceName(set.pieceBase, set.layout, n));
        if (!piece.isOpen())
            return std::nullopt;
        for (std::uint64_t offset = 0;;) {
            if (platform::InterruptingSignal() != 0)
                return std::nullopt;
            const platform::Moved read = platform::ReadFullyAt(piece.descriptor(), buffer.get(), kBlock, offset);
            if (read.error != 0)
                return std::nullopt;
            if (read.bytes == 0)
                break;
            whole->update(buffer.get(), read.bytes);
            offset += read.bytes;
        }
    }
    return whole->finish() == expected;
}

bool IsWholeVerdict(MessageId id)
{
    return id == MessageId::IDS_PIECEOK || id == MessageId::IDS_PIECESIZEOK || id == MessageId::IDS_PIECESLICESOK;
}

// One line of the report, shown in piece order once known.
struct Verdict {
    std::string insert;              // the piece's name, or a range of names
    std::optional<MessageId> message; // empty while its digest is being computed
    Digest expected;
};

class Verification {
public:
    Verification(const NamedSet& set, StatusSink& status)
        : m_set(set), m_status(status), m_shape(set.pieceCount, set.layout)
    {
    }

    MessageId run();

private:
    std::optional<std::vector<std::int32_t>> presentPieces() const;
    void missing(std::int32_t first, std::int32_t last);
    void check(std::int32_t n);
    void showReady();
    std::optional<MessageId> checkWhole();
    static void Judge(DigestQueue<Verdict*>::Digested&& piece);
    MessageId WholeWithoutDigest(const std::string& piece) const;

    const NamedSet& m_set;
    StatusSink& m_status;
    platform::Folder m_folder;
    std::unique_ptr<SetChecksumLines> m_checksums; // only when the set has a usable checksum file
    std::unique_ptr<DigestQueue<Verdict*>> m_digests; // of pieces being checked, each with its line of the report
    std::deque<Verdict> m_verdicts;
    PieceShapeRule m_shape; // a missing piece tells nothing of the others' size
    int m_missingLines = 0;
    std::uint64_t m_unlisted = 0; // missing pieces past the lines shown
    bool m_damaged = false;
    RecoveryReport m_recovery;
};

// The numbers of the set's pieces that the folder holds, ascending: one listing, however large the count.
std::optional<std::vector<std::int32_t>> Verification::presentPieces() const
{
    std::vector<std::int32_t> numbers;
    const bool listed = m_folder.list([&](std::string_view name) {
        if (const std::optional<std::int32_t> n = PieceNumberOf(name, m_set.pieceBase, m_set.layout, m_set.pieceCount))
            numbers.push_back(*n);
    });
    if (!listed)
        return std::nullopt;
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

void Verification::missing(std::int32_t first, std::int32_t last)
{
    if (m_missingLines == kMostMissingLines) {
        m_unlisted += static_cast<std::uint64_t>(last - first) + 1;
        m_damaged = true;
        return;
    }
    ++m_missingLines;
    if (first == last) {
        m_verdicts.push_back({PieceName(m_set.pieceBase, m_set.layout, first), MessageId::IDS_MISSINGPIECE, {}});
        return;
    }
    m_verdicts.push_back({PieceName(m_set.pieceBase, m_set.layout, first) + "\u2013" + PieceName(m_set.pieceBase, m_set.layout, last),
                          MessageId::IDS_MISSINGPIECES, {}});
}

void Verification::showReady()
{
    while (!m_verdicts.empty() && m_verdicts.front().message) {
        const Verdict& verdict = m_verdicts.front();
        m_damaged |= !IsWholeVerdict(*verdict.message);
        ShowMessage(m_status, *verdict.message, verdict.insert);
        m_verdicts.pop_front();
    }
}

void Verification::Judge(DigestQueue<Verdict*>::Digested&& piece)
{
    Verdict& verdict = *piece.payload;
    const bool matches = piece.outcome.status == DigestOutcome::Status::Done && piece.outcome.digest == verdict.expected;
    verdict.message = matches ? MessageId::IDS_PIECEOK : MessageId::IDS_PIECEDAMAGED;
}

// What a piece found whole was checked by, where no checksum file has its line: its slices, where the
// recovery files describe it, else its size alone.
MessageId Verification::WholeWithoutDigest(const std::string& piece) const
{
    const std::vector<std::string>& whole = m_recovery.wholePieces;
    return std::find(whole.begin(), whole.end(), piece) != whole.end() ? MessageId::IDS_PIECESLICESOK
                                                                       : MessageId::IDS_PIECESIZEOK;
}

void Verification::check(std::int32_t n)
{
    Verdict& verdict = m_verdicts.emplace_back(Verdict{PieceName(m_set.pieceBase, m_set.layout, n), {}, {}});
    const std::optional<platform::FileInfo> entry = m_folder.entry(verdict.insert);
    verdict.message = m_shape.problemOf(n, entry);
    const std::vector<std::string>& damaged = m_recovery.damagedPieces;
    if (!verdict.message && std::find(damaged.begin(), damaged.end(), verdict.insert) != damaged.end())
        verdict.message = MessageId::IDS_PIECEDAMAGED; // its slices fail the recovery files' checksums
    if (verdict.message || !m_checksums) {
        verdict.message = verdict.message.value_or(WholeWithoutDigest(verdict.insert));
        return;
    }
    const std::optional<Digest> expected = m_checksums->piece(n);
    if (!expected) {
        verdict.message = m_checksums->error() ? MessageId::IDS_CHECKSUMUNUSABLE : MessageId::IDS_CHECKSUMLACKS;
        if (m_checksums->error())
            verdict.insert = m_checksums->faultPlace();
        return;
    }
    verdict.expected = *expected;
    const platform::File piece = m_folder.openForReading(verdict.insert);
    if (!piece.isOpen()) {
        verdict.message = MessageId::IDS_PIECEREADERROR;
        return;
    }
    m_digests->add(piece.descriptor(), 0, entry->size, &verdict, Judge);
}

// What the set says of itself beyond its pieces' own lines: a piece past the info file's count (a count
// lowered by hand, or an older set's piece) and the joined file's line, which only the whole set can match.
// Empty unless interrupted.
std::optional<MessageId> Verification::checkWhole()
{
    const std::string beyond = PieceName(m_set.pieceBase, m_set.layout, std::int64_t{m_set.pieceCount} + 1);
    if (const std::optional<platform::FileInfo> entry = m_folder.entry(beyond); entry && entry->isRegular) {
        ShowMessage(m_status, MessageId::IDS_PIECEBEYONDCOUNT, beyond);
        m_damaged = true;
    }
    if (m_damaged || !m_checksums || !m_checksums->joinedFile())
        return std::nullopt;
    const std::optional<bool> matches =
        JoinedFileMatches(m_folder, m_set, m_checksums->algorithm(), *m_checksums->joinedFile());
    if (!matches)
        return platform::InterruptingSignal() != 0 ? std::optional(ShowMessage(m_status, MessageId::IDS_INTERRUPTED))
                                                   : std::optional(ShowMessage(m_status, MessageId::IDS_PIECEREADERROR,
                                                                               m_set.targetName));
    if (!*matches) {
        ShowMessage(m_status, MessageId::IDS_JOINEDDAMAGED, m_set.targetName);
        m_damaged = true;
    }
    return std::nullopt;
}

MessageId Verification::run()
{
    if (m_set.pieceCount < 1)
        return ShowMessage(m_status, MessageId::IDS_NOPIECES);
    // Shared: checks may run side by side, never beside a run that writes the set.
    platform::RunLock lock;
    if (const std::optional<RunRefusal> refused =
            OpenSetFolder(m_set.folder, m_set.pieceBase, platform::RunLock::Mode::Shared, m_folder, lock))
        return ShowRefusal(m_status, *refused);
    auto checksums = std::make_unique<SetChecksumLines>(m_folder, m_set.pieceBase, m_set.layout, m_set.pieceCount,
                                                        m_set.targetName);
    if (checksums->error())
        return ShowMessage(m_status, MessageId::IDS_CHECKSUMUNUSABLE, checksums->faultPlace());
    if (checksums->present()) {
        if (!checksums->algorithm().available())
            return ShowMessage(m_status, MessageId::IDS_NOSHA256LIBRARY);
        m_digests = std::make_unique<DigestQueue<Verdict*>>(DigestPool::DefaultWorkerCount(kMostVerifyingWorkers),
                                                            0, checksums->algorithm());
        m_checksums = std::move(checksums);
    }
    const std::optional<std::vector<std::int32_t>> present = presentPieces();
    if (!present)
        return ShowMessage(m_status, MessageId::IDS_FOLDERERROR);
    // The recovery files check every slice of every piece: without a checksum file they still find damage.
    m_recovery = ReportRecovery(m_set);
    const bool slicesChecked = std::find(m_recovery.lines.begin(), m_recovery.lines.end(),
                                         MessageId::IDS_SLICESWHOLE) != m_recovery.lines.end();

    std::int32_t next = 1; // the lowest number not yet reported
    for (const std::int32_t n : *present) {
        if (platform::InterruptingSignal() != 0)
            return ShowMessage(m_status, MessageId::IDS_INTERRUPTED);
        if (n > next)
            missing(next, n - 1);
        check(n);
        next = n + 1;
        if (m_digests)
            m_digests->collectReady(Judge);
        showReady();
    }
    if (next <= m_set.pieceCount)
        missing(next, m_set.pieceCount);
    if (m_digests)
        m_digests->collectAll(Judge);
    if (m_unlisted > 0)
        m_verdicts.push_back({std::to_string(m_unlisted), MessageId::IDS_MOREMISSING, {}});
    showReady();
    if (const std::optional<MessageId> whole = checkWhole())
        return *whole;
    for (std::size_t i = 0; i < m_recovery.lines.size(); ++i)
        ShowMessage(m_status, m_recovery.lines[i], m_recovery.inserts[i]);
    if (m_damaged)
        return ShowMessage(m_status, MessageId::IDS_SETDAMAGED);
    return ShowMessage(m_status, m_checksums || slicesChecked ? MessageId::IDS_SETWHOLE : MessageId::IDS_SIZESONLY);
}

} // namespace

MessageId VerifySet(const NamedSet& set, StatusSink& status)
{
    return Verification(set, status).run();
}

namespace {

// The lines of an existing set's pieces, digested on a few workers and written in order into `file`. Empty
// when every line is written; otherwise the message of the failure, shown and put into `detail`.
class PieceLinesWriting {
public:
    PieceLinesWriting(const NamedSet& set, const DigestAlgorithm& algorithm, StatusSink& status,
                      FailureDetail* detail)
        : m_set(set), m_algorithm(algorithm), m_status(status), m_detail(detail)
    {
    }

    std::optional<MessageId> write(const platform::Folder& folder, platform::File& file, const std::string& fileName);

    MessageId failed(MessageId id, const std::string& file, int error) const
    {
        if (m_detail)
            *m_detail = {file, error};
        return ShowMessage(m_status, id, file);
    }

private:
    const NamedSet& m_set;
    const DigestAlgorithm& m_algorithm;
    StatusSink& m_status;
    FailureDetail* m_detail;
};

std::optional<MessageId> PieceLinesWriting::write(const platform::Folder& folder, platform::File& file,
                                                  const std::string& fileName)
{
    DigestQueue<std::string> digests(DigestPool::DefaultWorkerCount(kMostVerifyingWorkers), 0, m_algorithm);
    const auto writeLine = [&](DigestQueue<std::string>::Digested&& piece) -> std::optional<MessageId> {
        if (piece.outcome.status != DigestOutcome::Status::Done)
            return failed(MessageId::IDS_PIECEREADERROR, piece.payload, piece.outcome.errorCode);
        const std::string line = ChecksumLine(piece.outcome.digest, piece.payload);
        if (const platform::Moved written = file.writeFully(line.data(), line.size()); written.bytes != line.size())
            return failed(MessageId::IDS_DIVIDEERROR, fileName, written.error);
        return std::nullopt;
    };
    for (std::int32_t n = 1; n <= m_set.pieceCount; ++n) {
        if (platform::InterruptingSignal() != 0) // the pending file goes, nothing of this run stays
            return ShowMessage(m_status, MessageId::IDS_INTERRUPTED);
        std::string piece = PieceName(m_set.pieceBase, m_set.layout, n);
        const platform::File opened = folder.openForReading(piece);
        const std::optional<platform::FileInfo> info = opened.isOpen() ? opened.status() : std::nullopt;
        if (!info || !info->isRegular)
            return failed(MessageId::IDS_PIECENOTREGULAR, piece, 0);
        if (std::optional<MessageId> failure = digests.add(opened.descriptor(), 0, info->size, std::move(piece), writeLine))
            return failure;
    }
    return digests.collectAll(writeLine);
}

} // namespace

MessageId WriteSetChecksums(const NamedSet& set, StatusSink& status, bool durable, FailureDetail* detail,
                            const DigestAlgorithm& algorithm)
{
    PieceLinesWriting lines(set, algorithm, status, detail);
    WholeSetRun run;
    const std::optional<MessageId> missingDigest =
        algorithm.available() ? std::nullopt : std::optional{MessageId::IDS_NOSHA256LIBRARY};
    if (const std::optional<RunRefusal> refused = OpenWholeSet(set, missingDigest, run))
        return ShowRefusal(status, *refused, detail);
    const platform::Folder& folder = run.folder;

    const std::string name = ChecksumFileName(set.pieceBase, algorithm);
    status.showStatus(name);
    platform::PendingFile file = platform::PendingFile::Create(
        folder, platform::WithoutExecute(run.pieces.first.permissions), platform::PendingFile::Access::WriteOnly, name);
    if (!file.isOpen())
        return lines.failed(MessageId::IDS_DIVIDEERROR, name, file.errorCode());
    if (const std::optional<MessageId> failure = lines.write(folder, file.file(), name))
        return *failure;
    if (const platform::Done synced = durable ? file.file().syncData() : platform::Done{}; !synced)
        return lines.failed(MessageId::IDS_DIVIDEERROR, name, synced.error);
    if (file.publishReplacing(name) != platform::PendingFile::Publication::Published)
        return lines.failed(MessageId::IDS_DIVIDEERROR, name, errno); // the publication tells no errno of its own
    if (const platform::Done closed = file.file().close(); !closed)
        return lines.failed(MessageId::IDS_DIVIDEERROR, name, closed.error);
    if (const platform::Done synced = durable ? folder.sync() : platform::Done{}; !synced)
        return lines.failed(MessageId::IDS_DIVIDEERROR, name, synced.error);
    return ShowMessage(status, MessageId::IDS_FINISHED);
}

} // namespace pelk
