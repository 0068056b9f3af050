#pragma once

// What pelk-cli's arguments ask for, or the one problem that keeps them from making a valid call.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/recover/set_recovery.h"
#include "command.h"

namespace pelk::cli {

struct Options {
    Command command = Command::None;
    std::string file;                        // SOURCE ("-": standard input), INFOFILE or a first piece
    std::string setName;                     // divide -: NAME, the set's name for what standard input holds
    std::optional<std::string> output;       // recombine -o: the joined file's name, "-" standard output
    std::optional<std::uint32_t> pieceSize;  // -b
    std::optional<std::uint64_t> pieceCount; // -n
    std::string directory;                   // -C; empty: the current directory
    bool batch = false;
    bool checksum = true; // --no-checksum: no NAME.sha256 beside the pieces
    bool replace = false; // --replace: a set of another source's under the set's names may be replaced
    bool noSync = false;
    bool quiet = false;   // -q: nothing on standard output but what was asked for
    bool verbose = false; // -v: also the free space and every file's name as it is written
    std::optional<RecoveryAmount> recovery; // --recovery
    std::vector<std::string> recoveryFiles; // --recovery-file, each use
    std::string recoveryFolder;             // --recovery-folder
};

// A --recovery value: a count of pieces (1 to 2147483647) or a percentage above 0 up to 100, with up to
// three decimals ("12.5%"); empty when it is neither.
std::optional<RecoveryAmount> ParseRecoveryAmount(std::string_view text);

struct ParsedCommandLine {
    enum class Action { Run, ShowHelp, ShowVersion, UsageError };
    Action action = Action::UsageError;
    Options options;     // for Run; for ShowHelp, the command whose help is asked for
    std::string problem; // for UsageError: one line in the current language
};

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv);

} // namespace pelk::cli
