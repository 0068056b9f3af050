#pragma once

// The recombination form's state and rules, without widgets: the info file, the name of the file it
// rebuilds and its piece count as read from it, and the join that the execute button runs. The pieces are
// looked up beside the info file and the joined file is written there, however the form got the path
// (browsing, a drop, the command line): the current directory plays no part.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/join/recombination.h"
#include "engine/set/set_discovery.h"
#include "model/run_job.h"

namespace pelk::model {

class JoinForm {
public:
    // Room for the target name, as the engine reads it.
    static constexpr std::size_t kMaxTargetNameBytes = 254;

    // The file field changed to `path`. An info file (.plk in any case) that cannot be opened changes nothing
    // but the path; one that is read gives the target name and the piece count. Another name is kept when it
    // is a piece of a set (NAME.000 or NAME.001 of other tools, with or without NAME.PLK; split's xaa): the
    // set made out from the pieces beside it gives the target name and count, and where it cannot be made
    // out the join says why. Anything else empties the path and the target name (the piece count stays).
    // Returns whether the path was emptied, which a front end shows by emptying its field.
    bool setInfoPath(std::string path);
    const std::string& infoPath() const { return m_infoPath; }
    const std::string& targetName() const { return m_targetName; }
    // The target name as its field shows it: escaped as the status line shows names, since a file that is
    // no info file gives whatever its first line holds.
    std::string shownTargetName() const;
    // The count of the last info file read; 0 before the first, which the engine refuses as no pieces.
    std::int32_t pieceCount() const { return m_pieceCount; }

    // The folder the pieces are looked up in: the info file's, "." for a path without one.
    std::string piecesFolder() const;
    // What the execute button runs: the join of the set beside the info file, into that folder; a missing
    // piece's message names the folder looked in.
    RecombinationRequest request() const;
    RunJob executeJob() const;

    // File > Verify set: checks every piece of the set named in the field without joining it, against its
    // checksum file where there is one; the status line ends with the verdict.
    RunJob verifyJob() const;
    // File > Repair set: rebuilds the set's missing or damaged pieces from its recovery files beside them.
    RunJob repairJob() const;
    // Every line the last verify or repair showed, in order (one per piece, then the verdict), for a dialog
    // the user can read and copy them from. Read it once that run has ended.
    const std::vector<std::string>& runLines() const { return *m_runLines; }

    // The browse dialog's filters, the first chosen when it opens: info files, then first pieces.
    struct BrowseFilter {
        std::string name;
        std::vector<std::string> patterns;
    };
    static std::vector<BrowseFilter> BrowseFilters();

private:
    // The set a piece named, when the path is no info file.
    std::optional<NamedSet> m_pieceSet;
    // Filled by a verify or repair job, which runs on a thread of its own while the form waits for it.
    std::shared_ptr<std::vector<std::string>> m_runLines = std::make_shared<std::vector<std::string>>();
    std::string m_infoPath;
    std::string m_targetName;
    std::int32_t m_pieceCount = 0;
};

} // namespace pelk::model
