#include "engine/publish/set_publisher.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <numeric>
#include <thread>
#include <cerrno>
#include <optional>
#include <utility>

#include "engine/publish/file_closer.h"
#include "engine/publish/file_system_flusher.h"
#include "engine/publish/step_record.h"
#include "engine/set/split_set_files.h"
#include "engine/write/piece_writer.h"
#include "platform/descriptor.h"
#include "platform/processors.h"

namespace pelk {
namespace {

using Move = platform::Folder::Move;

// A flush every this many files or bytes: of each held file where the file system cannot be flushed in one
// call (each keeps its descriptor open until then: a sixteenth of the process's room at most), else of the
// file system, on the flusher's thread. Measured on ext4 (bench/README.md): a flush per file made a
// set of 10,000 one-kilobyte pieces take 5.7 s of journal commits, a flush per 64 files 0.41 s, per 512
// files 0.23 s.
constexpr std::size_t kHeldFilesLimit = 512;
constexpr std::uint64_t kHeldBytesLimit = std::uint64_t{64} << 20;

// Up to this many files a flush of each costs less than a flush of the whole file system, which also
// writes what other programs left dirty there.
constexpr std::size_t kFlushEachUpTo = 2;

// The descriptors a run may hold at once: a quarter of the process's room, the rest being the program's own.
std::size_t RunRoom()
{
    return platform::DescriptorLimit() / 4;
}

// Of the run's room, what is not the publisher's: the standard streams, the folders (a writer folder for
// each writer among them), the source, the lock, the digests' copies, and a piece being written by each
// writer.
constexpr std::size_t kRunsOwn = 96;

// The set's files besides its pieces that are held open too: the batch, checksum and info files and a few
// recovery volumes (any more are named in the staging folder).
constexpr std::size_t kSetFiles = 8;

std::size_t FlushEvery()
{
    return std::clamp<std::size_t>(platform::DescriptorLimit() / 4, 1, kHeldFilesLimit);
}

// Where each held file is flushed on its own, up to this many wait open for it; the pieces the writers
// have claimed ahead (an eighth of the process's room) are open too.
std::size_t HeldFilesLimit()
{
    return std::clamp<std::size_t>(platform::DescriptorLimit() / 16, 1, kHeldFilesLimit);
}

// Staged files are held open and unnamed: linked at the step, each costs one call where a name in the
// staging folder costs two (a link there, a move out of it: measured 34 µs a move on ext4, a third more
// time for 10,000 one-kilobyte pieces). What the run's room leaves for them; the pieces past it are made
// under a name in the staging folder by their writers (PieceWriter::Layout::unnamedUpTo).
std::size_t OpenUnnamedLimit(bool flushedOneByOne)
{
    std::size_t others = kRunsOwn;
    if (flushedOneByOne) // held files waiting for their flush, and the writers' pieces, every one unnamed
        others += HeldFilesLimit() + platform::DescriptorLimit() / 8;
    const std::size_t room = RunRoom();
    return room > others ? room - others : 0;
}

Publication Failed(const std::string& name, int error)
{
    return {Publication::State::Failed, {name, error}};
}

// Reserved at once for the records of this many files at most: beyond, they grow as they come.
constexpr std::size_t kMostReserved = std::size_t{1} << 20;

// Files a linking thread takes at a time, so that taking them costs little beside their links.
constexpr std::size_t kLinkChunk = 32;

// Threads that link the set's files into the destination: a few where that gains (three measured best on
// tmpfs, four no better than two), one elsewhere, and one for a set too small to repay starting them.
unsigned LinkThreads(const platform::Folder& destination, std::size_t files)
{
    constexpr unsigned kMostLinkThreads = 3;
    if (files <= 2 * FileCloser::kBatch || !platform::PendingFile::LinksGainFromThreads(destination))
        return 1;
    return std::clamp(platform::AvailableProcessors(), 1u, kMostLinkThreads);
}

// Beyond this the table costs more kernel memory than the waits it saves (about 10 ms each doubling).
constexpr std::size_t kMostTableEntries = 16384;

} // namespace

void ReserveDescriptorsForRuns()
{
    platform::ReserveDescriptorTable(std::min(RunRoom(), kMostTableEntries));
}

void AllowDescriptorsForRuns()
{
    platform::RaiseDescriptorLimit(4 * kMostTableEntries); // a run's quarter: what the table is reserved for
}

SetPublisher::SetPublisher(const platform::Folder& destination, const StagingFolder& staging, bool durable,
                           std::function<bool(const platform::FileInfo&)> mayReplace, std::size_t files,
                           std::string pieceBase)
    : m_destination(destination)
    , m_staging(staging.folder())
    , m_durable(durable)
    , m_mayReplace(std::move(mayReplace))
    , m_pieceBase(std::move(pieceBase))
    , m_flushesWhole(destination.canSyncFileSystem())
    , m_heldFilesLimit(durable && !m_flushesWhole ? HeldFilesLimit() : FlushEvery())
    , m_openUnnamedLimit(OpenUnnamedLimit(durable && !m_flushesWhole))
{
    // Growing the table later, while the writers run, waits at each doubling: a division of 746 held pieces
    // was 1.3 times slower on a loaded machine. A few more for what else the run opens.
    platform::ReserveDescriptorTable(std::min(files, m_openUnnamedLimit) + 64);
    // Doubling as they come would hold the old records and the new ones at once.
    m_staged.reserve(std::min(files, kMostReserved));
    m_open.reserve(std::min({files, m_openUnnamedLimit, kMostReserved}));
}

SetPublisher::~SetPublisher()
{
    undo();
}

std::string SetPublisher::nameOf(NameRef name) const
{
    switch (name.kind) {
    case NameRef::Kind::Piece:
        return MakePieceName(m_pieceBase, name.index);
    case NameRef::Kind::Other:
        return m_otherNames[name.index];
    case NameRef::Kind::Removal:
        break;
    }
    return m_removals[name.index];
}

std::int64_t SetPublisher::unnamedPieces() const
{
    if (m_durable && !m_flushesWhole) // each is flushed on its own, while it is open
        return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(m_openUnnamedLimit > kSetFiles ? m_openUnnamedLimit - kSetFiles : 0);
}

std::string SetPublisher::stagedNameOf(const Staged& staged)
{
    if (staged.name.kind == NameRef::Kind::Piece)
        return StepRecord::StagedPieceName(staged.name.index);
    return StepRecord::StagedOtherName(staged.name.index);
}

std::string SetPublisher::asideNameOf(NameRef name)
{
    switch (name.kind) {
    case NameRef::Kind::Piece:
        return StepRecord::AsidePieceName(name.index);
    case NameRef::Kind::Other:
        return StepRecord::AsideOtherName(name.index);
    case NameRef::Kind::Removal:
        break;
    }
    return StepRecord::AsideRemovalName(name.index);
}

const platform::Folder& SetPublisher::folderOf(const Staged& staged) const
{
    return staged.byWriter ? *m_writerFolders[staged.folder] : m_staging;
}

// A few folders at most: one for each writer (PieceWriterCount).
std::uint8_t SetPublisher::writerFolderIndex(const platform::Folder* folder)
{
    const auto known = std::find(m_writerFolders.begin(), m_writerFolders.end(), folder);
    if (known != m_writerFolders.end())
        return static_cast<std::uint8_t>(known - m_writerFolders.begin());
    m_writerFolders.push_back(folder);
    return static_cast<std::uint8_t>(m_writerFolders.size() - 1);
}

Publication SetPublisher::add(platform::PendingFile file, const std::string& name, std::uint64_t size, bool nameTaken)
{
    m_otherNames.push_back(name);
    const auto index = static_cast<std::uint32_t>(m_otherNames.size() - 1);
    return hold(std::move(file), {NameRef::Kind::Other, index}, size, nameTaken);
}

Publication SetPublisher::addPiece(platform::PendingFile file, std::int64_t n, std::uint64_t size, bool nameTaken)
{
    return hold(std::move(file), {NameRef::Kind::Piece, static_cast<std::uint32_t>(n)}, size, nameTaken);
}

Publication SetPublisher::hold(platform::PendingFile file, NameRef name, std::uint64_t size, bool nameTaken)
{
    if (m_durable && !m_flushesWhole) { // each file is flushed on its own, while it is open
        m_held.push_back({std::move(file), name, size, nameTaken});
        m_heldBytes += size;
        if (m_held.size() >= m_heldFilesLimit || m_heldBytes >= kHeldBytesLimit)
            return stageHeld();
        return {};
    }
    // Each flush of the file system starts the writes of every file handed over since the one before, on
    // the flusher's thread: this one, which feeds the writers, never waits for the disk.
    if (m_durable) {
        ++m_unflushed.files;
        m_unflushed.bytes += size;
        if (m_unflushed.files >= m_heldFilesLimit || m_unflushed.bytes >= kHeldBytesLimit) {
            if (!m_flusher)
                m_flusher = std::make_unique<FileSystemFlusher>(m_destination);
            m_flusher->request();
            m_unflushed = {};
        }
    }
    if (!file.isOpen() && name.kind == NameRef::Kind::Piece) { // closed by its writer under its staged name
        const std::uint8_t folder = writerFolderIndex(file.folder());
        file.keepHiddenName();
        m_staged.push_back({name.index, name, false, nameTaken, true, folder});
        return {};
    }
    m_held.push_back({std::move(file), name, size, nameTaken});
    m_heldBytes += size;
    return stageHeld();
}

// Gives each held file its place in the staging folder: open and unnamed, or named there and closed. Where
// each file is flushed on its own, that happens first, while it is open.
Publication SetPublisher::stageHeld()
{
    if (m_durable && !m_flushesWhole) {
        for (Held& held : m_held) {
            if (const platform::Done synced = held.file.file().syncData(); !synced)
                return Failed(nameOf(held.name), synced.error);
        }
    }
    for (Held& held : m_held) {
        if (held.file.way() == platform::PendingFile::Way::Unnamed && m_open.size() < m_openUnnamedLimit) {
            m_staged.push_back({m_open.size(), held.name, true, held.nameTaken, false});
            m_open.push_back(std::move(held.file));
            continue;
        }
        Staged staged{0, held.name, true, held.nameTaken, false};
        if (Publication named = nameAndClose(held.file, staged); !named.done())
            return named;
        m_staged.push_back(staged);
    }
    m_held.clear();
    m_heldBytes = 0;
    return {};
}

// Where one flush covers the file system: the last one, after those asked for on the way.
Publication SetPublisher::flushStaged()
{
    const bool fewOpen = m_staged.size() <= kFlushEachUpTo &&
                         std::all_of(m_staged.begin(), m_staged.end(), [](const Staged& s) { return s.open; });
    int error = m_flusher ? m_flusher->wait() : 0;
    if (!fewOpen && error == 0) {
        const platform::Done flushed = m_destination.syncFileSystem();
        if (flushed)
            return {};
        error = flushed.error;
    }
    // A flush of each open file: for a few, cheaper than one of the file system; after a failure, the one
    // that says which file failed.
    for (const Staged& staged : m_staged) {
        if (!staged.open)
            continue;
        if (const platform::Done synced = m_open[staged.place].file().syncData(); !synced)
            return Failed(nameOf(staged.name), synced.error);
    }
    return error == 0 ? Publication{} : Failed(nameOf(m_staged.front().name), error);
}

Publication SetPublisher::publish(const std::vector<std::string>& removals)
{
    if (Publication staged = stageHeld(); !staged.done())
        return staged;
    if (m_staged.empty())
        return {};
    if (m_durable && m_flushesWhole) {
        if (Publication flushed = flushStaged(); !flushed.done())
            return flushed;
    }
    m_removals = removals;
    m_changes.reserve(m_staged.size() + m_removals.size() + 1);
    if (Publication recorded = writeStepRecord(); !recorded.done())
        return recorded;
    const auto step = [&]() -> Publication {
        const std::size_t last = m_staged.size() - 1;
        // Until the last file is in place no info file describes a mix of two sets, and until every other
        // piece is, no first piece starts a join of one: a join named by its first piece takes the pieces
        // it finds, so an older set's pieces beyond the new one's go first too.
        if (Publication away = takeAway(m_staged[last].name); !away.done())
            return away;
        const std::size_t others = holdBackFirstPiece() ? last - 1 : last;
        if (others < last) {
            if (Publication away = takeAway(m_staged[others].name); !away.done())
                return away;
            m_staged[others].nameTaken = false; // what held its name is gone
        }
        for (std::size_t i = 0; i < m_removals.size(); ++i) {
            if (Publication away = takeAway({NameRef::Kind::Removal, static_cast<std::uint32_t>(i)}); !away.done())
                return away;
        }
        if (Publication placed = placeFirst(others); !placed.done())
            return placed;
        if (others < last) {
            if (Publication placed = place(others); !placed.done())
                return placed;
        }
        // Every other name reaches the medium before the last one does.
        if (const platform::Done synced = m_durable ? m_destination.sync() : platform::Done{}; !synced)
            return Failed(nameOf(m_staged[last].name), synced.error);
        m_staged[last].nameTaken = false; // what held its name is gone
        if (Publication placed = place(last); !placed.done())
            return placed;
        if (const platform::Done synced = m_durable ? m_destination.sync() : platform::Done{}; !synced)
            return Failed(nameOf(m_staged[last].name), synced.error);
        return {};
    };
    const Publication published = step();
    m_closer = nullptr;
    if (published.done())
        m_changes.clear();
    else
        undo();
    // Ended or undone: nothing is left for a later run to settle.
    m_staging.remove(StagingFolder::kStepRecordName);
    return published;
}

// What a later run needs to end the step or undo it after a crash: which names the new set has, which of
// them an older entry held, what of an older set goes.
Publication SetPublisher::writeStepRecord()
{
    StepRecord record;
    record.pieceBase = m_pieceBase;
    std::vector<std::pair<std::int64_t, bool>> pieces; // number, taken
    pieces.reserve(m_staged.size());
    record.others.resize(m_otherNames.size());
    for (const Staged& staged : m_staged) {
        if (staged.name.kind == NameRef::Kind::Piece)
            pieces.emplace_back(staged.name.index, staged.nameTaken);
        else
            record.others[staged.name.index] = {m_otherNames[staged.name.index], staged.nameTaken};
    }
    // A piece named in the staging folder trades places with the older one in one call; what lies under
    // the name after a crash is told apart by the older one's inode.
    for (Staged& staged : m_staged) {
        if (staged.open || !staged.nameTaken || staged.name.kind != NameRef::Kind::Piece || staged.name.index == 1 ||
            &staged == &m_staged.back())
            continue;
        const std::optional<platform::FileInfo> entry = m_destination.entry(nameOf(staged.name));
        if (!entry) {
            staged.nameTaken = false;
            continue;
        }
        if (entry->isDirectory)
            return Failed(nameOf(staged.name), EISDIR);
        if (m_mayReplace && !m_mayReplace(*entry))
            return {Publication::State::Refused, {nameOf(staged.name), 0}};
        staged.exchanging = true;
        record.exchanges.emplace_back(staged.name.index, entry->inode);
    }
    std::sort(record.exchanges.begin(), record.exchanges.end());
    std::sort(pieces.begin(), pieces.end());
    for (const auto& [n, taken] : pieces) {
        StepRecord::AddTo(record.pieces, n);
        if (taken)
            StepRecord::AddTo(record.takenPieces, n);
    }
    record.removals = m_removals;
    if (const int error = WriteStepRecord(m_staging, record, m_durable); error != 0)
        return Failed(nameOf(m_staged.back().name), error);
    return {};
}

// Moves the first piece's record, where the set has one, to just before the last file's: true if so. Only
// before the step, while no change names a record by its place.
bool SetPublisher::holdBackFirstPiece()
{
    const auto last = m_staged.end() - 1;
    const auto first = std::find_if(m_staged.begin(), last, [](const Staged& staged) {
        return staged.name.kind == NameRef::Kind::Piece && staged.name.index == 1;
    });
    if (first == last)
        return false;
    std::rotate(first, first + 1, last);
    return true;
}

// The first `count` staged files. Where the file system adds names faster so (tmpfs), those whose names
// were free when the run began are linked on a few threads, each letting go of what it linked, and the
// rest follow one by one; elsewhere all go one by one, what they let go of handed to a closer's thread.
Publication SetPublisher::placeFirst(std::size_t count)
{
    const unsigned threads = LinkThreads(m_destination, count);
    std::vector<std::size_t> later; // names taken after all, or staged names the file system cannot link
    if (threads > 1) {
        std::atomic<std::size_t> next{0};
        std::atomic<bool> failed{false};
        std::vector<char> linked(count, 0); // each thread marks its own; their changes are recorded after
        std::vector<Publication> failures(threads);
        const auto work = [&](unsigned thread) {
            for (std::size_t first; !failed && (first = next.fetch_add(kLinkChunk)) < count;) {
                for (std::size_t i = first; i < std::min(count, first + kLinkChunk); ++i) {
                    if (m_staged[i].nameTaken)
                        continue;
                    const LinkOutcome outcome = linkFresh(i, nullptr);
                    linked[i] = outcome.linkError == 0;
                    if (outcome.failure()) {
                        failures[thread] = Failed(nameOf(m_staged[i].name), outcome.error());
                        failed = true;
                        return;
                    }
                }
            }
        };
        {
            std::vector<std::jthread> helpers;
            for (unsigned thread = 1; thread < threads; ++thread)
                helpers.emplace_back(work, thread);
            work(0);
        }
        for (std::size_t i = 0; i < count; ++i) {
            if (linked[i])
                m_changes.push_back({Change::Kind::Linked, {}, i});
            else
                later.push_back(i);
        }
        for (const Publication& failure : failures) {
            if (!failure.done())
                return failure;
        }
    } else {
        later.resize(count);
        std::iota(later.begin(), later.end(), std::size_t{0});
    }
    std::optional<FileCloser> closer;
    if (later.size() > 2 * FileCloser::kBatch)
        m_closer = &closer.emplace();
    for (const std::size_t i : later) {
        if (Publication placed = place(i); !placed.done())
            return placed;
    }
    m_closer = nullptr;
    if (const FailureDetail failure = closer ? closer->wait() : FailureDetail{}; !failure.file.empty())
        return Failed(failure.file, failure.error);
    return {};
}

// Links staged file `index` under its name where nothing holds it (EEXIST otherwise), the one call that
// publishes it, then lets go of its descriptor or of its staged name: on `closer`'s thread when there is
// one. Several threads may link at once; the caller records the change.
SetPublisher::LinkOutcome SetPublisher::linkFresh(std::size_t index, FileCloser* closer)
{
    const Staged& staged = m_staged[index];
    std::string name = nameOf(staged.name);
    if (staged.open) {
        platform::PendingFile& file = m_open[staged.place];
        if (const int error = file.publishInto(m_destination, name); error != 0)
            return {error, 0, false};
        if (closer) {
            closer->close(file.file(), std::move(name));
            return {};
        }
        // A close that fails can mean bytes that never arrived (on a network file system).
        return {0, file.file().close().error, false};
    }
    if (!m_linksNamed)
        return {EOPNOTSUPP, 0, true};
    // A link and a removal where a move would do: a move between two folders holds a lock of the whole file
    // system, links into one folder run side by side, and the removal waits for no lock of the destination.
    // On one processor the move's one call is cheaper (tmpfs: 26.5 µs a file against 29, bench/README.md).
    std::string stagedName = stagedNameOf(staged);
    const platform::Folder& from = folderOf(staged);
    if (const int error = platform::PendingFile::LinkNamed(from, stagedName, m_destination, name); error != 0) {
        if (error != EEXIST)
            m_linksNamed = false; // no hard links here: this file and those after it are moved
        return {error, 0, error != EEXIST};
    }
    if (closer)
        closer->remove(from, std::move(stagedName));
    else
        from.remove(stagedName);
    return {};
}

// Gives the staged file its name, what holds it gone aside first (where the step's record says it goes).
Publication SetPublisher::place(std::size_t index)
{
    Staged& staged = m_staged[index];
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (staged.exchanging) { // no exchange here (EINVAL): the older entry goes aside instead
            staged.exchanging = false;
            if (const int error = exchange(index); error != EINVAL)
                return error == 0 ? Publication{} : Failed(nameOf(staged.name), error);
        }
        if (staged.nameTaken) {
            if (Publication away = takeAway(staged.name); !away.done())
                return away;
            staged.nameTaken = false;
            // Named in the staging folder: one move, where a link and a removal would take two calls.
            if (!staged.open) {
                if (const int error = placeNamed(index); error != EEXIST)
                    return error == 0 ? Publication{} : Failed(nameOf(staged.name), error);
                staged.nameTaken = true; // an entry came after the run looked
                continue;
            }
        }
        const LinkOutcome linked = linkFresh(index, m_closer);
        if (linked.linkError == 0)
            m_changes.push_back({Change::Kind::Linked, {}, index});
        if (linked.failure())
            return Failed(nameOf(staged.name), linked.error());
        if (linked.linkError == 0)
            return {};
        const int error = linked.linkError == EEXIST ? EEXIST : placeNamed(index); // no links here: moved
        if (error == 0)
            return {};
        if (error != EEXIST)
            return Failed(nameOf(staged.name), error);
        staged.nameTaken = true; // an entry came after the run looked
    }
    return Failed(nameOf(staged.name), EEXIST);
}

// Names an open file in the folder it was made in, and closes it: a piece in its writer's folder (or the
// staging folder) under the name its writer gives a piece, any other file in the staging folder under its
// place among them (step_record.h).
Publication SetPublisher::nameAndClose(platform::PendingFile& file, Staged& staged)
{
    const bool byWriter = staged.name.kind == NameRef::Kind::Piece && file.folder() != &m_staging;
    const std::string name = nameOf(staged.name);
    const std::string stagedName = stagedNameOf(staged);
    if (file.publishWithoutReplacing(stagedName) != platform::PendingFile::Publication::Published)
        return Failed(name, file.errorCode());
    staged.open = false;
    staged.place = 0;
    staged.byWriter = byWriter;
    staged.folder = byWriter ? writerFolderIndex(file.folder()) : 0;
    // A close that fails can mean bytes that never arrived (on a network file system).
    if (const platform::Done closed = file.file().close(); !closed)
        return Failed(name, closed.error);
    return {};
}

// Moves the staged file from the staging folder to its name, where nothing holds it now: 0, or the errno of
// the move that failed.
int SetPublisher::placeNamed(std::size_t index)
{
    const Staged& staged = m_staged[index];
    const int error =
        folderOf(staged).move(stagedNameOf(staged), m_destination, nameOf(staged.name), Move::WithoutReplacing);
    if (error == 0)
        m_changes.push_back({Change::Kind::Placed, {}, index});
    return error;
}

// Trades the staged file's place with the older entry's under its name, checked when the step was recorded:
// 0, or the errno of the move (EINVAL where the file system cannot; ENOENT where the entry went meanwhile,
// and then the file is moved to the name).
int SetPublisher::exchange(std::size_t index)
{
    const Staged& staged = m_staged[index];
    const int error = folderOf(staged).move(stagedNameOf(staged), m_destination, nameOf(staged.name), Move::Exchanging);
    if (error == 0)
        m_changes.push_back({Change::Kind::Exchanged, {}, index});
    return error == ENOENT ? placeNamed(index) : error;
}

// Moves the entry `name`, if there is one, into the staging folder, where it goes with the folder.
Publication SetPublisher::takeAway(NameRef ref)
{
    const std::string name = nameOf(ref);
    const std::optional<platform::FileInfo> entry = m_destination.entry(name);
    if (!entry)
        return {};
    if (entry->isDirectory)
        return Failed(name, EISDIR);
    if (m_mayReplace && !m_mayReplace(*entry))
        return {Publication::State::Refused, {name, 0}};
    const int error = m_destination.move(name, m_staging, asideNameOf(ref), Move::WithoutReplacing);
    if (error == ENOENT)
        return {};
    if (error != 0)
        return Failed(name, error);
    m_changes.push_back({Change::Kind::TakenAway, ref, 0});
    return {};
}

void SetPublisher::undo()
{
    if (m_changes.empty())
        return;
    for (auto change = m_changes.rbegin(); change != m_changes.rend(); ++change) {
        if (change->kind == Change::Kind::TakenAway) {
            m_staging.move(asideNameOf(change->name), m_destination, nameOf(change->name), Move::WithoutReplacing);
            continue;
        }
        const Staged& staged = m_staged[change->index];
        const std::string name = nameOf(staged.name);
        switch (change->kind) {
        case Change::Kind::Linked: // the file goes with the name: it is never published
            m_destination.remove(name);
            break;
        case Change::Kind::Placed:
            m_destination.move(name, folderOf(staged), stagedNameOf(staged), Move::WithoutReplacing);
            break;
        case Change::Kind::Exchanged:
            folderOf(staged).move(stagedNameOf(staged), m_destination, name, Move::Exchanging);
            break;
        case Change::Kind::TakenAway:
            break;
        }
    }
    m_changes.clear();
    if (m_durable)
        m_destination.sync();
}

} // namespace pelk
