// pelk-cli: divides a file into numbered pieces, or joins them back, from a terminal.

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "engine/division.h"
#include "engine/recombination.h"
#include "engine/split_path.h"
#include "engine/split_set_files.h"
#include "engine/status_messages.h"
#include "platform/interruption.h"
#include "terminal_sinks.h"

namespace {

constexpr int kExitFinished = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr std::uint32_t kDefaultPieceSize = 1440000;

constexpr const char* kUsage = R"(Usage: pelk-cli divide [--size BYTES] [--batch] [--quiet] SOURCE
       pelk-cli recombine [--quiet] INFOFILE
       pelk-cli --help | --version

divide     writes SOURCE's pieces (NAME.001, NAME.002, ...) and the info file NAME.PLK
           into the current directory; with --batch also the join batch file NAME.BAT.
           --size  piece size in bytes, 1 to 4294967295, or 1.44M, 1.25M, 720K
                   (default 1440000)
recombine  joins the pieces named by INFOFILE (NAME.PLK) found in the current directory
           into a new file of the name that INFOFILE records.
--quiet    print only the last message

Every message of the run is printed on its own line. Exit status: 0 when the run
finished, 1 when it stopped with another message, 2 for a usage error.
)";

int UsageError(const std::string& problem)
{
    std::fprintf(stderr, "pelk-cli: %s\n%s", problem.c_str(), kUsage);
    return kExitUsage;
}

std::optional<std::uint32_t> ParsePieceSize(std::string_view text)
{
    if (text == "1.44M")
        return 1440000;
    if (text == "1.25M")
        return 1250000;
    if (text == "720K")
        return 720000;
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    const std::uint64_t value = std::stoull(std::string(text));
    if (value == 0 || value > 0xFFFFFFFFu)
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

struct Options {
    std::string command;
    std::string path;
    std::uint32_t pieceSize = kDefaultPieceSize;
    bool makeBatch = false;
    bool quiet = false;
};

// Parses the arguments; an error text when they do not make one valid call.
std::optional<std::string> Parse(const std::vector<std::string_view>& args, Options& options)
{
    if (args.empty())
        return "no command given";
    options.command = std::string(args[0]);
    if (options.command != "divide" && options.command != "recombine")
        return "unknown command '" + options.command + "'";
    const bool dividing = options.command == "divide";
    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg == "--quiet") {
            options.quiet = true;
        } else if (!optionsEnded && dividing && arg == "--batch") {
            options.makeBatch = true;
        } else if (!optionsEnded && dividing && (arg == "--size" || arg.starts_with("--size="))) {
            std::string_view value;
            if (arg == "--size") {
                if (++i == args.size())
                    return "--size needs a value";
                value = args[i];
            } else {
                value = arg.substr(std::strlen("--size="));
            }
            const std::optional<std::uint32_t> size = ParsePieceSize(value);
            if (!size)
                return "invalid piece size '" + std::string(value) + "' (1 to 4294967295, 1.44M, 1.25M or 720K)";
            options.pieceSize = *size;
        } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            return "unknown option '" + std::string(arg) + "'";
        } else if (options.path.empty() && !arg.empty()) {
            options.path = std::string(arg);
        } else {
            return "exactly one file must be named";
        }
    }
    if (options.path.empty())
        return dividing ? "no source file named" : "no info file named";
    return std::nullopt;
}

int Run(const Options& options)
{
    pelk::cli::ProgressLine progress(isatty(STDERR_FILENO) == 1);
    pelk::cli::StatusPrinter status(options.quiet, progress);
    const pelk::DisplaySinks sinks{status, progress.total(), progress.piece()};

    pelk::MessageId outcome;
    if (options.command == "divide") {
        const std::string baseName = pelk::SplitPath(options.path).name;
        outcome = pelk::Divide(options.path, baseName, options.pieceSize, options.makeBatch, sinks);
    } else {
        const pelk::InfoFileContent info = pelk::ReadInfoFile(options.path);
        if (info.result == pelk::InfoFileContent::Result::NotInfoFile) {
            status.showStatus(pelk::LoadStatusMessage(pelk::MessageId::IDS_NOTINFOFILE));
            status.finish();
            return kExitFailed;
        }
        // An info file that cannot be read leaves nothing to join; the engine says why (no such file, ...).
        outcome = pelk::Recombine(options.path, info.sourceName, info.pieceCount, sinks);
    }
    status.finish();
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "pelk-cli: cannot write to standard output\n");
        return kExitFailed;
    }
    if (outcome == pelk::MessageId::IDS_INTERRUPTED)
        return 128 + pelk::platform::InterruptingSignal();
    return outcome == pelk::MessageId::IDS_FINISHED ? kExitFinished : kExitFailed;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(kUsage, stdout);
        return kExitFinished;
    }
    if (!args.empty() && args[0] == "--version") {
        std::printf("pelk-cli %s\n", PELK_VERSION);
        return kExitFinished;
    }
    Options options;
    if (const std::optional<std::string> problem = Parse(args, options))
        return UsageError(*problem);
    pelk::platform::InstallInterruptHandlers();
    return Run(options);
}
