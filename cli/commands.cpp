#include "commands.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/division.h"
#include "engine/recombination.h"
#include "engine/set_discovery.h"
#include "engine/set_recovery.h"
#include "engine/set_verification.h"
#include "engine/split_path.h"
#include "engine/split_set_files.h"
#include "engine/status_messages.h"
#include "platform/interruption.h"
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

// The file a refusal is about where the engine names none: the one the command line named.
FailureDetail DetailOf(MessageId outcome, FailureDetail detail, const std::string& namedFile)
{
    static constexpr std::array kAboutNamedFile{
        MessageId::IDS_NOFILE,          MessageId::IDS_ISDIRECTORY,   MessageId::IDS_TOOLARGE,
        MessageId::IDS_OPENERROR,       MessageId::IDS_SOURCEINSET,   MessageId::IDS_NAMEBREAKSINFO,
        MessageId::IDS_NAMEBREAKSBATCH, MessageId::IDS_NOTINFOFILE,   MessageId::IDS_NAMETOOLONG,
        MessageId::IDS_NOTREGULAR,      MessageId::IDS_SOURCECHANGED, MessageId::IDS_TOOMANYPIECES,
        MessageId::IDS_BADTARGETNAME,   MessageId::IDS_NOPIECES,
    };
    if (detail.file.empty() &&
        std::find(kAboutNamedFile.begin(), kAboutNamedFile.end(), outcome) != kAboutNamedFile.end())
        detail.file = namedFile;
    return detail;
}

RunOutcome Ended(Displays& displays, MessageId outcome, const FailureDetail& detail, const std::string& namedFile)
{
    const std::string& last = displays.finish();
    const int signal = outcome == MessageId::IDS_INTERRUPTED ? platform::InterruptingSignal() : 0;
    return {outcome == MessageId::IDS_FINISHED, last, DetailOf(outcome, detail, namedFile), signal};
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
    const std::variant<std::uint32_t, std::string> pieceSize = PieceSizeFor(options);
    if (const auto* refusal = std::get_if<std::string>(&pieceSize))
        return Refused(displays, *refusal, {options.file, 0});

    DivisionRequest request;
    request.sourcePath = options.file;
    request.baseName = SplitPath(options.file).name;
    request.pieceSize = std::get<std::uint32_t>(pieceSize);
    request.makeBatch = options.batch;
    request.destination = options.directory.empty() ? "." : options.directory;
    request.sourceBelow4GiB = false;
    request.durable = !options.noSync;
    request.checksum = options.checksum;
    FailureDetail detail;
    const MessageId outcome = pelk::Divide(request, displays.sinks(), &detail);
    return Ended(displays, outcome, detail, options.file);
}

// The set the command line names; empty, with the refusal shown, when there is none.
std::optional<NamedSet> NamedSetOrRefusal(Displays& displays, const Options& options, RunOutcome& refusal)
{
    NamedSet set = MakeOutSet(options.file);
    if (!set.problem)
        return set;
    refusal = Refused(displays, FormatStatusMessage(*set.problem, set.problemInsert),
                      {set.problemInsert.empty() ? options.file : set.problemInsert, 0});
    return std::nullopt;
}

RunOutcome RunRecombine(const Options& options)
{
    Displays displays(Activity::Joining, options.quiet);
    RunOutcome refusal;
    const std::optional<NamedSet> set = NamedSetOrRefusal(displays, options, refusal);
    if (!set)
        return refusal;
    RecombinationRequest request;
    request.infoPath = set->infoPath;
    request.pieceBase = set->pieceBase;
    request.targetName = set->targetName;
    request.pieceCount = set->pieceCount;
    request.piecesFolder = set->folder;
    request.destination = options.directory.empty() ? "." : options.directory;
    request.durable = !options.noSync;
    FailureDetail detail;
    const MessageId outcome = pelk::Recombine(request, displays.sinks(), &detail);
    return Ended(displays, outcome, detail, options.file);
}

RunOutcome RunVerify(const Options& options)
{
    Displays displays(Activity::Joining, options.quiet);
    RunOutcome refusal;
    const std::optional<NamedSet> set = NamedSetOrRefusal(displays, options, refusal);
    if (!set)
        return refusal;
    const MessageId verdict = VerifySet(*set, displays.status());
    const std::string& last = displays.finish();
    const bool whole = verdict == MessageId::IDS_SETWHOLE || verdict == MessageId::IDS_SIZESONLY;
    const int signal = verdict == MessageId::IDS_INTERRUPTED ? platform::InterruptingSignal() : 0;
    return {whole, last, whole ? FailureDetail{} : FailureDetail{options.file, 0}, signal};
}

RunOutcome RunChecksum(const Options& options)
{
    Displays displays(Activity::Joining, options.quiet);
    RunOutcome refusal;
    const std::optional<NamedSet> set = NamedSetOrRefusal(displays, options, refusal);
    if (!set)
        return refusal;
    FailureDetail detail;
    const MessageId outcome = WriteSetChecksums(*set, displays.status(), !options.noSync, &detail);
    return Ended(displays, outcome, detail, options.file);
}

RunOutcome RunProtect(const Options& options)
{
    Displays displays(Activity::Joining, options.quiet);
    RunOutcome refusal;
    const std::optional<NamedSet> set = NamedSetOrRefusal(displays, options, refusal);
    if (!set)
        return refusal;
    FailureDetail detail;
    const MessageId outcome = ProtectSet(*set, *options.recovery, displays.status(), !options.noSync, &detail);
    return Ended(displays, outcome, detail, options.file);
}

RunOutcome RunRepair(const Options& options)
{
    Displays displays(Activity::Joining, options.quiet);
    RunOutcome refusal;
    const std::optional<NamedSet> set = NamedSetOrRefusal(displays, options, refusal);
    if (!set)
        return refusal;
    FailureDetail detail;
    const MessageId outcome = RepairSet(*set, displays.status(), !options.noSync, &detail);
    return Ended(displays, outcome, detail, options.file);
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
        return RunVerify(options);
    case Command::Checksum:
        return RunChecksum(options);
    case Command::Protect:
        return RunProtect(options);
    case Command::Repair:
        return RunRepair(options);
    case Command::None:
        break;
    }
    return {};
}

} // namespace pelk::cli
