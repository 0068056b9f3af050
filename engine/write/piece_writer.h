#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/file_system.h"
#include "platform/folder.h"
#include "platform/pending_file.h"
#include "engine/write/piece_batch.h"
#include "engine/write/staging_folder.h"

namespace pelk {

// Writes the pieces of a division into pending files of a folder, each with the source's bytes at its
// offset, the source's permission bits and times. The run asks for its pieces in order, 1 to the last, and
// for each: begin(), then reach() once per block it shows, then end(), which gives the complete file. Two
// ways: on the calling thread, each piece's bytes moved as the run shows them (SerialPieceWriter), or on
// several threads that write ahead of the piece shown (ParallelPieceWriter); piece_writers.h chooses. What the run can observe, its
// steps and faults, is the same either way.
class PieceWriter {
public:
    // The set's shape (sourceSize, pieceSize, pieceCount), and how its pieces are made.
    struct Layout : PieceBatch::Shape {
        mode_t permissions = 0;
        platform::FileTimes times;
        // Pieces after this one are made under a name of their own (StagedName) and closed once written,
        // so that the run holds no descriptor of theirs while they wait for publication.
        std::int64_t unnamedUpTo = INT64_MAX;
    };
    // Why a piece did not end written, with the errno of the failing call (0 where none failed: a source
    // that ended early, an interrupting signal).
    struct Fault {
        enum class Kind { CreateFailed, ReadFailed, WriteFailed, Interrupted };
        Kind kind = Kind::CreateFailed;
        int error = 0;
    };
    // A piece at its end: its complete file, or the fault that ended it.
    struct Written {
        platform::PendingFile file;
        std::optional<Fault> fault;
    };

    // The name in its writer's folder of piece `n` past `unnamedUpTo`: a plain number would be a name the
    // publisher gives, a name of the set would join what the folder holds.
    static std::string StagedName(std::int64_t n) { return "p" + std::to_string(n); }
    // The file of piece `n`, unnamed or named as the layout says, in the folder of `writer`.
    static platform::PendingFile CreatePieceFile(const StagingFolder& staging, const Layout& layout, std::int64_t n,
                                                 unsigned writer);
    // Stamps piece `n`'s complete file with the source's times and closes a named one: 0, or the errno of a
    // close that failed (it can mean bytes that never arrived, on a network file system).
    static int FinishPieceFile(platform::PendingFile& file, const Layout& layout, std::int64_t n);

    virtual ~PieceWriter() = default;

    // Begins piece `n`: its file exists afterwards. A fault here (the file could not be made) comes before
    // the run shows the piece.
    virtual std::optional<Fault> begin(std::int64_t n) = 0;
    // Returns once the first `bytes` bytes of piece `n` are written or on their way, or the piece has ended.
    // A fault may show here or only at end().
    virtual std::optional<Fault> reach(std::int64_t n, std::uint64_t bytes) = 0;
    // Waits until piece `n` is complete, stamped with the source's times, and hands over its file.
    virtual Written end(std::int64_t n) = 0;
};

} // namespace pelk
