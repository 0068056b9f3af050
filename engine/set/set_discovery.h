#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/set/set_layout.h"
#include "engine/messages/status_messages.h"

namespace pelk {

// Where a set's recovery files are read: beside the pieces under the set's base name, unless the user names
// others.
struct RecoveryLocation {
    std::vector<std::string> files; // recovery files of any names, read instead
    std::string folder;             // a folder whose recovery files of the set's base name are read instead
    bool beside() const { return files.empty() && folder.empty(); }
};

// The set a command line names, either by its info file (NAME.PLK) or by its first piece (NAME.000, NAME.001).
struct NamedSet {
    std::optional<MessageId> problem; // why no set could be made out; empty when the rest is filled in
    std::string problemInsert;        // the piece the problem is about, for the message
    std::string infoPath;             // the info file, or the first piece when there is none
    std::string folder;               // where the pieces lie: the folder of the named file
    std::string pieceBase;            // pieces are pieceBase.001, pieceBase.002, ... (after `layout`: xaa, ...)
    SetLayout layout;
    std::string targetName;           // the joined file's name
    std::int32_t pieceCount = 0;
    bool countedByPieces = false; // no info file gave the count: the pieces found did
    RecoveryLocation recovery;
};

// Makes out the set `path` names. An info file is read as the window reads it; one that is not there is
// IDS_NOFILE. NAME.001 uses the info file NAME.PLK when one lies beside it and can be read (a count of at
// least 1 and a usable name); otherwise the pieces make out the set, as other tools' do, joined under the
// info file's name where it has a usable one. A name holding a backslash is IDS_NAMEHOLDSBACKSLASH. Otherwise a piece is a name
// ending in a dot and 2 to 6 digits, and its set is every NAME.N in the folder written in as many digits
// (more only where the number needs them), joined into NAME the way other tools' volumes are
// (movie.mkv.001 into movie.mkv): the named piece must be the lowest there (IDS_NOTFIRSTPIECE naming the
// lowest), numbered 0 or 1, and the numbers must follow each other (IDS_MISSINGPIECE naming the first one
// missing, also before a higher piece). The last piece may be longer than the others. A named piece that
// is not there is IDS_NOFILE. A name ending in 1 to 6 letters is a piece of `split`'s (xaa, NAME.aaa) where
// that set's first piece lies beside it, under the same rules; it joins into its prefix without the dot
// that ends it (NAME.aa into NAME, xaa into x), and the suffixes split widens past yz (zaaa, ...) belong to
// it. Anything else is IDS_NOTINFOFILE.
NamedSet MakeOutSet(const std::string& path);

} // namespace pelk
