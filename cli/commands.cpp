#include "commands.h"

#include <array>
#include <cerrno>
#include <filesystem>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/division.h"
#include "engine/recombination.h"
#include "engine/split_path.h"
#include "engine/split_set_files.h"
#include "engine/status_messages.h"
#include "progress_line.h"
#include "terminal_sinks.h"

// Every call into the engine is made here.

namespace pelk::cli {
namespace {

constexpr std::uint32_t kDefaultPieceSize = 1440000;

class IgnoredBar final : public ProgressSink {
public:
    void setRange(std::uint16_t) override {}
    void setPosition(std::int64_t) override {}
};

// The displays of one run: status texts on standard output, the progress line when standard error is a
// terminal.
class Displays {
public:
    Displays(Activity activity, bool quiet)
    {
        if (isatty(STDERR_FILENO) == 1)
            m_line.emplace(activity);
        m_status.emplace(quiet, m_line ? &*m_line : nullptr, isatty(STDOUT_FILENO) == 1);
    }

    DisplaySinks sinks()
    {
        if (!m_line)
            return {*m_status, m_ignored, m_ignored};
        return {*m_status, m_line->total(), m_line->piece(), &*m_line};
    }
    StatusSink& status() { return *m_status; }

    // The run is over: the line leaves the screen, so that the outcome is the last line on it.
    const std::string& finish()
    {
        m_status->finish();
        return m_status->lastText();
    }

private:
    std::optional<ProgressLine> m_line;
    std::optional<StatusPrinter> m_status;
    IgnoredBar m_ignored;
};

// Whether a run finished. The engine reports its outcome only as the last text it shows.
bool OutcomeOf(const std::string& lastText)
{
    return lastText == LoadStatusMessage(MessageId::IDS_FINISHED);
}

// The file a refusal is about, where the run's message leaves it out: the one the command line named.
FailureDetail DetailOf(const std::string& lastText, const std::string& namedFile)
{
    static constexpr std::array kAboutNamedFile{
        MessageId::IDS_NOFILE,          MessageId::IDS_ISDIRECTORY, MessageId::IDS_TOOLARGE,
        MessageId::IDS_OPENERROR,       MessageId::IDS_SOURCEINSET, MessageId::IDS_NAMEBREAKSINFO,
        MessageId::IDS_NAMEBREAKSBATCH, MessageId::IDS_NOTINFOFILE,
    };
    for (const MessageId id : kAboutNamedFile) {
        if (lastText == LoadStatusMessage(id))
            return {namedFile, 0};
    }
    return {};
}

RunOutcome Refused(Displays& displays, const std::string& message, FailureDetail detail = {})
{
    displays.status().showStatus(message);
    displays.finish();
    return {false, message, std::move(detail), 0};
}

// The piece size -n asks for, or the message why the source has none. A source that cannot be looked up
// gets the default size: the engine then says what is wrong with it.
std::variant<std::uint32_t, std::string> PieceSizeFor(const Options& options)
{
    if (!options.pieceCount)
        return options.pieceSize.value_or(kDefaultPieceSize);
    struct stat source {};
    if (stat(options.file.c_str(), &source) != 0 || !S_ISREG(source.st_mode))
        return kDefaultPieceSize;
    const auto sourceSize = static_cast<std::uint64_t>(source.st_size);
    const PieceSizeForCountOrRefusal size = PieceSizeForCount(sourceSize, *options.pieceCount);
    if (const auto* refusal = std::get_if<CountRefusal>(&size))
        return PieceCountRefusalMessage(*refusal, sourceSize, *options.pieceCount);
    return std::get<std::uint32_t>(size);
}

RunOutcome RunDivide(const Options& options)
{
    Displays displays(Activity::Dividing, options.quiet);
    if (options.checksum)
        return Refused(displays, NotYetText("--checksum"));
    const std::variant<std::uint32_t, std::string> pieceSize = PieceSizeFor(options);
    if (const auto* refusal = std::get_if<std::string>(&pieceSize))
        return Refused(displays, *refusal, {options.file, 0});

    std::string source = options.file;
    if (!options.directory.empty()) {
        // The engine writes into the current directory: move there, with the source's path still valid.
        std::error_code error;
        source = std::filesystem::absolute(options.file, error).string();
        if (error || chdir(options.directory.c_str()) != 0)
            return Refused(displays, FolderErrorText(), {options.directory, error ? error.value() : errno});
    }
    const std::string baseName = SplitPath(options.file).name;
    pelk::Divide(source, baseName, std::get<std::uint32_t>(pieceSize), options.batch, displays.sinks());
    const std::string& last = displays.finish();
    return {OutcomeOf(last), last, DetailOf(last, options.file), 0};
}

RunOutcome RunRecombine(const Options& options)
{
    Displays displays(Activity::Joining, options.quiet);
    if (!options.directory.empty())
        return Refused(displays, NotYetText("recombine --directory"));
    const InfoFileContent info = ReadInfoFile(options.file);
    if (info.result == InfoFileContent::Result::NotInfoFile)
        return Refused(displays, LoadStatusMessage(MessageId::IDS_NOTINFOFILE), {options.file, 0});
    // An info file that cannot be read leaves nothing to join; the engine says why (no such file, ...).
    pelk::Recombine(options.file, info.sourceName, info.pieceCount, displays.sinks());
    const std::string& last = displays.finish();
    return {OutcomeOf(last), last, DetailOf(last, options.file), 0};
}

RunOutcome NotYet(Command command)
{
    Displays displays(Activity::Joining, false);
    return Refused(displays, NotYetText(CommandName(command)));
}

} // namespace

RunOutcome RunCommand(const Options& options)
{
    switch (options.command) {
    case Command::Divide:
        return RunDivide(options);
    case Command::Recombine:
        return RunRecombine(options);
    case Command::Verify:
    case Command::Checksum:
    case Command::None:
        break;
    }
    return NotYet(options.command);
}

} // namespace pelk::cli
