#pragma once

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/messages/display_sinks.h"
#include "engine/publish/file_closer.h"
#include "engine/publish/file_system_flusher.h"
#include "platform/file_system.h"
#include "platform/folder.h"
#include "platform/pending_file.h"
#include "platform/processors.h"
#include "engine/write/staging_folder.h"

namespace pelk {

// What a publisher's step ended in, with the file concerned and the errno of the call that failed.
struct Publication {
    enum class State {
        Done,
        Refused, // an entry the set would replace or remove is one the caller keeps (the source itself)
        Failed,
    };
    State state = State::Done;
    FailureDetail failure;

    bool done() const { return state == State::Done; }
};

// Makes room now in the process's table of descriptors for what a division holds open (a set of more than a
// few thousand pieces grows the table as it goes). A program that starts threads of its own before its first
// run calls this first, while growing the table costs no wait (platform::ReserveDescriptorTable).
void ReserveDescriptorsForRuns();

// Raises the process's soft limit of descriptors toward its hard one, so that a run's quarter of it holds a
// set of thousands of small pieces open until publication. Under Debian's default soft limit (1,024, low
// for programs that still use select()) a division held 160 and named the rest in the staging folder:
// 10,000 pieces of 1,000 bytes on four cores took 9-16 % longer than at 8,192 and above. The programs call
// this at their start, so that a caller of the engine that sets a lower limit keeps it.
void AllowDescriptorsForRuns();

// Collects the complete files of a set in its staging folder and publishes them together in one short step
// at the end, the last file handed over (the info file) last. Until then nothing of the set is visible
// under a name of its own. When durable, every file's bytes are on the medium before the step, and the
// step's names are durable when it ends. Flushes cover many files at once, so that a set of thousands of
// tiny pieces pays for a few of them instead of one per piece; where one call flushes the file system they
// run on a thread of their own while the files arrive, and the last, before the step, finds little left.
class SetPublisher {
public:
    // `mayReplace` is asked about every entry the set replaces or removes; false refuses the publication.
    // `files` is about how many files the set hands over; `pieceBase` the base name of the pieces that
    // addPiece() hands over.
    SetPublisher(const platform::Folder& destination, const StagingFolder& staging, bool durable,
                 std::function<bool(const platform::FileInfo&)> mayReplace, std::size_t files = 0,
                 std::string pieceBase = {});
    // Moves back whatever a publication that did not end left in place.
    ~SetPublisher();
    SetPublisher(const SetPublisher&) = delete;
    SetPublisher& operator=(const SetPublisher&) = delete;

    // How many of a division's first pieces may be made unnamed and held open until the step, within the
    // run's share of descriptors (a quarter of the process's); the writers make the rest under names of
    // their own (PieceWriter::StagedName) in the staging folder or a writer folder of it, and close them,
    // and addPiece() takes them so.
    std::int64_t unnamedPieces() const;

    // Takes a complete file of `size` bytes (times set) to be published under `name`. `nameTaken` says
    // whether an entry held the name when the run began (a guess only: a wrong one costs a call).
    Publication add(platform::PendingFile file, const std::string& name, std::uint64_t size, bool nameTaken);
    // add() for piece `n` of the pieces' base name, a name made again when it is needed: a set of many
    // pieces keeps no list of their names. The file is open, or closed under its staged name.
    Publication addPiece(platform::PendingFile file, std::int64_t n, std::uint64_t size, bool nameTaken);

    // Publishes every file handed over, each replacing what holds its name, the last one last and only
    // once every other is in place, and before it the first piece (piece 1 of the pieces' base name);
    // takes away the entries `removals` (files of an older set the new one does not have). Those, and what
    // the last file and the first piece replace, are taken away first. When the step cannot end, every
    // entry it moved is put back: the destination holds what it held before.
    //
    // Before its first change the step writes its record into the staging folder (step_record.h), flushed
    // when durable, and removes it once its last name is in place. A crash inside the step leaves the
    // destination with some new files under their names and some older ones, the rest of both in the
    // staging folder, and no info file, no first piece and nothing past the new set's pieces: nothing that
    // starts a join of a mix. The next run in the folder settles it from the record (left_behind.h).
    Publication publish(const std::vector<std::string>& removals);

private:
    // Which name a file or an entry has, without a string of its own: piece n of the pieces' base name, one of
    // the other names handed over, or one of the removals of the publication under way. A piece's records
    // (staged, and its change at the step) take 48 bytes so, where strings and a held file took 208.
    struct NameRef {
        enum class Kind : std::uint8_t { Piece, Other, Removal } kind = Kind::Piece;
        std::uint32_t index = 0; // the piece's number, or the place in m_otherNames or m_removals
    };
    struct Held {
        platform::PendingFile file;
        NameRef name;
        std::uint64_t size;
        bool nameTaken;
    };
    // A complete file waiting for the step: still open and unnamed where the file system makes such files
    // and the process may hold that many open (the step then links it straight under its name), otherwise
    // closed under its number in the staging folder.
    struct Staged {
        std::uint64_t place; // open: its index in m_open
        NameRef name;
        bool open;
        bool nameTaken;
        bool byWriter;           // closed in its writer's folder (else in the staging folder), under stagedNameOf()
        std::uint8_t folder = 0; // byWriter: where, in m_writerFolders
        bool exchanging = false; // trades places with the older entry, whose inode the step's record keeps
    };
    // How a link of a staged file went: the errno of the link that failed (EEXIST: the name is taken; a
    // staged name that cannot be linked is moved instead), or of the close after it.
    struct LinkOutcome {
        int linkError = 0;
        int closeError = 0;
        bool movable = false;

        bool failure() const { return closeError != 0 || (linkError != 0 && linkError != EEXIST && !movable); }
        int error() const { return linkError != 0 ? linkError : closeError; }
    };
    // One change publication made to the destination, to be undone if it cannot end. Linked, Placed and
    // Exchanged name the staged file (its index in m_staged), TakenAway the entry's name (its aside name
    // follows).
    struct Change {
        enum class Kind : std::uint8_t { Linked, Placed, Exchanged, TakenAway } kind;
        NameRef name;        // TakenAway
        std::uint64_t index; // Linked, Placed, Exchanged: the staged file's index in m_staged
    };

    Publication hold(platform::PendingFile file, NameRef name, std::uint64_t size, bool nameTaken);
    Publication stageHeld();
    Publication flushStaged();
    bool holdBackFirstPiece();
    Publication placeFirst(std::size_t count);
    LinkOutcome linkFresh(std::size_t index, FileCloser* closer);
    Publication place(std::size_t staged);
    Publication nameAndClose(platform::PendingFile& file, Staged& staged);
    int placeNamed(std::size_t staged);
    int exchange(std::size_t staged);
    Publication takeAway(NameRef name);
    Publication writeStepRecord();
    static std::string stagedNameOf(const Staged& staged);
    static std::string asideNameOf(NameRef name);
    const platform::Folder& folderOf(const Staged& staged) const;
    std::uint8_t writerFolderIndex(const platform::Folder* folder);
    void undo();
    std::string nameOf(NameRef name) const;

    const platform::Folder& m_destination;
    const platform::Folder& m_staging;
    bool m_durable;
    std::function<bool(const platform::FileInfo&)> m_mayReplace;
    const std::string m_pieceBase;
    const bool m_flushesWhole;                    // one flush of the file system covers every file
    std::unique_ptr<FileSystemFlusher> m_flusher; // asked for flushes on the way, when durable
    struct {
        std::size_t files = 0;
        std::uint64_t bytes = 0;
    } m_unflushed; // handed over since the last flush asked for
    std::vector<Held> m_held;
    std::uint64_t m_heldBytes = 0;
    std::vector<std::string> m_otherNames; // of the files handed over by add()
    std::vector<Staged> m_staged;
    std::vector<const platform::Folder*> m_writerFolders; // that hold pieces named by their writers
    std::vector<platform::PendingFile> m_open; // the staged files held open and unnamed
    std::vector<std::string> m_removals;       // of the publication under way
    std::vector<Change> m_changes;             // of a publication under way, in the order made
    FileCloser* m_closer = nullptr;            // closes the linked files while the step links the rest
    // A staged name is linked under the file's own and then removed, on another processor where there is
    // one, while the step links the next; on one, or where the file system has no hard links, it is moved.
    std::atomic<bool> m_linksNamed = platform::AvailableProcessors() > 1;
    const std::size_t m_heldFilesLimit;
    const std::size_t m_openUnnamedLimit;
};

} // namespace pelk
