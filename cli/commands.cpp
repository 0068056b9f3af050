#include "commands.h"

#include <cerrno>
#include <optional>
#include <variant>

#include "engine/divide/division.h"
#include "engine/divide/stream_division.h"
#include "engine/join/recombination.h"
#include "engine/join/stream_recombination.h"
#include "engine/messages/status_messages.h"
#include "engine/publish/left_behind.h"
#include "engine/recover/protected_set.h"
#include "engine/recover/set_recovery.h"
#include "engine/set/set_discovery.h"
#include "engine/set/split_path.h"
#include "engine/set/split_set_files.h"
#include "engine/verify/set_verification.h"
#include "platform/file_system.h"
#include "platform/interruption.h"
#include "platform/names.h"
#include "platform/terminal.h"
#include "progress_line.h"
#include "run_texts.h"
#include "terminal_sinks.h"
#include "texts.h"

// Every call into the engine is made here.

namespace pelk::cli {
namespace {

// Used when neither -b nor -n is given, and when -n is given but the source cannot be looked up as
// a regular file.
constexpr std::uint32_t kDefaultPieceSize = 1440000;
constexpr int kStandardInput = 0;
constexpr int kStandardOutput = 1;

// Takes progress calls and drops them, so the engine has a bar to call even when no progress line
// is shown.
class IgnoredBar final : public ProgressSink {
public:
    void setRange(std::uint16_t) override {}
    void setPosition(std::int64_t) override {}
};

// The displays of one run: status texts on standard output, the progress line when standard error is a
// terminal and the run is not quiet.
class Displays {
public:
    Displays(Activity activity, const Options& options)
    {
        if (platform::StandardErrorIsTerminal() && !options.quiet)
            m_line.emplace(activity);
        // Standard output that carries the joined file carries nothing else.
        const bool dataOnStdout = options.output && *options.output == "-";
        const Verbosity verbosity = options.quiet || dataOnStdout
                                        ? Verbosity::Quiet
                                        : (options.verbose ? Verbosity::Verbose : Verbosity::Normal);
        m_status.emplace(verbosity, m_line ? &*m_line : nullptr, platform::StandardOutputIsTerminal(), !options.quiet);
    }

    // Without a progress line, the total and the piece bar are the same ignored one, which is
    // harmless because it keeps no state.
    DisplaySinks sinks()
    {
        if (!m_line)
            return {*m_status, m_ignored, m_ignored};
        return {*m_status, m_line->total(), m_line->piece(), &*m_line};
    }
    StatusPrinter& status() { return *m_status; }

private:
    // Declared before m_status so that it is destroyed after it: the printer may hold a pointer to
    // this line.
    std::optional<ProgressLine> m_line;
    std::optional<StatusPrinter> m_status;
    IgnoredBar m_ignored;
};

// Decides how a message speaks of the file on the command line. Divide has a source whatever its
// extension; for the other commands the extension tells an info file from a piece.
NamedFile KindOfNamedFile(const Options& options)
{
    if (options.command == Command::Divide)
        return NamedFile::Source;
    return HasInfoFileExtension(options.file) ? NamedFile::InfoFile : NamedFile::Piece;
}

// The outcome of a run that ended with `id`: worded for the terminal, with the file it is about. The engine
// names that file where it knows better than the command line (a piece, a folder, the joined file).
RunOutcome Outcome(const Options& options, MessageId id, std::string_view insert, FailureDetail detail,
                   std::uint64_t freeBytes = 0)
{
    RunOutcome outcome;
    outcome.finished = IsSuccess(id);
    outcome.message = RunMessageText(id, insert, KindOfNamedFile(options), freeBytes);
    if (outcome.finished)
        return outcome;
    if (id == MessageId::IDS_FILEINTHEWAY)
        return outcome; // the message names the file and its owner
    if (id == MessageId::IDS_NOTFIRSTPIECE)
        detail.file.clear();
    if (detail.file.empty())
        detail.file = IsAboutInsertedPiece(id) && !insert.empty() ? std::string(insert) : options.file;
    // A name the system cannot hold is why nothing was found under it (on Windows: CON, "x.", "a?b").
    if (id == MessageId::IDS_NOFILE && detail.error == 0 &&
        !platform::SystemCanHoldName(SplitPath(detail.file).nameWithExtension()))
        detail.error = platform::kNameNotHoldable;
    outcome.detail = std::move(detail);
    outcome.signal = id == MessageId::IDS_INTERRUPTED ? platform::InterruptingSignal() : 0;
    return outcome;
}

// Closes the status display and builds the outcome from the message the printer kept, not from an
// engine return value. finish() comes first, so the display is complete before the caller writes
// the outcome line. If the printer has no message, IDS_NOFILENAME stands in.
RunOutcome Ended(Displays& displays, const Options& options, FailureDetail detail)
{
    StatusPrinter& status = displays.status();
    status.finish();
    const MessageId id = status.outcome().value_or(MessageId::IDS_NOFILENAME);
    if (id == MessageId::IDS_NOTENOUGHSPACE || id == MessageId::IDS_NOSPACEINFO)
        detail = {options.directory.empty() ? "." : options.directory, 0}; // about the folder written into
    return Outcome(options, id, status.outcomeInsert(), std::move(detail), status.freeBytes());
}

// The piece size -n asks for, or the message why the source has none. A source that cannot be looked up
// gets the default size: the engine then says what is wrong with it.
std::variant<std::uint32_t, std::string> PieceSizeFor(const Options& options)
{
    // The parser refuses -b together with -n, so without a count only -b or the default remains.
    if (!options.pieceCount)
        return options.pieceSize.value_or(kDefaultPieceSize);
    const std::optional<platform::FileInfo> source = platform::LookUp(options.file);
    if (!source || !source->isRegular)
        return kDefaultPieceSize;
    const std::uint64_t sourceSize = source->size;
    const PieceSizeForCountOrRefusal size = PieceSizeForCount(sourceSize, *options.pieceCount);
    // A refusal is worded here with the source size and the count asked for, so the caller
    // receives finished text and no message id.
    if (const auto* refusal = std::get_if<CountRefusal>(&size))
        return PieceCountRefusalMessage(*refusal, sourceSize, *options.pieceCount);
    return std::get<std::uint32_t>(size);
}

RunOutcome RunDivideInput(const Options& options)
{
    Displays displays(Activity::Dividing, options);
    if (EntryNameHoldsBackslash(options.setName)) {
        displays.status().finish();
        return Outcome(options, MessageId::IDS_NAMEHOLDSBACKSLASH, {}, {options.setName, 0});
    }
    StreamDivisionRequest request;
    request.input = kStandardInput;
    request.sourceName = SplitPath(options.setName).nameWithExtension();
    request.baseName = SplitPath(options.setName).name;
    request.pieceSize = *options.pieceSize;
    request.destination = options.directory.empty() ? "." : options.directory;
    request.makeBatch = options.batch;
    request.checksum = options.checksum;
    request.durable = !options.noSync;
    request.replaceOtherSet = options.replace;
    FailureDetail detail;
    DivideStream(request, displays.sinks(), &detail);
    return Ended(displays, options, detail);
}

RunOutcome RunDivide(const Options& options)
{
    if (options.file == "-")
        return RunDivideInput(options);
    Displays displays(Activity::Dividing, options);
    const std::variant<std::uint32_t, std::string> pieceSize = PieceSizeFor(options);
    if (const auto* refusal = std::get_if<std::string>(&pieceSize)) {
        displays.status().finish();
        return {false, *refusal, {options.file, 0}, 0};
    }

    DivisionRequest request;
    request.sourcePath = options.file;
    request.baseName = SplitPath(options.file).name;
    request.pieceSize = std::get<std::uint32_t>(pieceSize);
    request.makeBatch = options.batch;
    request.destination = options.directory.empty() ? "." : options.directory;
    request.sourceBelow4GiB = false;
    request.sourceAtLeastPieceSize = false;
    request.durable = !options.noSync;
    request.checksum = options.checksum;
    request.replaceOtherSet = options.replace;
    request.recovery = options.recovery.value_or(RecoveryAmount{});
    FailureDetail detail;
    pelk::Divide(request, displays.sinks(), &detail);
    return Ended(displays, options, detail);
}

// The set the command line names; empty, with the refusal in `refusal`, when there is none.
std::optional<NamedSet> NamedSetOrRefusal(Displays& displays, const Options& options, RunOutcome& refusal)
{
    // A division killed while it named its files is ended or undone first: its info file may be aside.
    const PathParts parts = SplitPath(options.file);
    SettleLeftBehind(parts.drive + (parts.folder.empty() ? "." : parts.folder));
    NamedSet set = MakeOutProtectedSet(options.file);
    if (!set.problem) {
        if (!options.recoveryFiles.empty() || !options.recoveryFolder.empty())
            set.recovery = {options.recoveryFiles, options.recoveryFolder};
        return set;
    }
    displays.status().finish();
    refusal = Outcome(options, *set.problem, set.problemInsert, {});
    return std::nullopt;
}

RunOutcome RunRecombine(const Options& options)
{
    Displays displays(Activity::Joining, options);
    RunOutcome refusal;
    const std::optional<NamedSet> set = NamedSetOrRefusal(displays, options, refusal);
    if (!set)
        return refusal;
    if (options.output && *options.output == "-") {
        StreamRecombinationRequest stream;
        stream.infoPath = set->infoPath;
        stream.piecesFolder = set->folder;
        stream.pieceBase = set->pieceBase;
        stream.layout = set->layout;
        stream.pieceCount = set->pieceCount;
        stream.countedByPieces = set->countedByPieces;
        stream.output = kStandardOutput;
        FailureDetail detail;
        RecombineToStream(stream, displays.sinks(), &detail);
        if (detail.error == EPIPE) { // `| head` had what it wanted: no message, as coreutils' tools give none
            RunOutcome closed;
            closed.closedPipe = true;
            return closed;
        }
        return Ended(displays, options, detail);
    }
    RecombinationRequest request;
    request.infoPath = set->infoPath;
    request.pieceBase = set->pieceBase;
    request.layout = set->layout;
    request.targetName = set->targetName;
    request.pieceCount = set->pieceCount;
    request.countedByPieces = set->countedByPieces;
    request.piecesFolder = set->folder;
    request.destination = options.directory.empty() ? "." : options.directory;
    std::string joined = set->targetName; // as the failure line names it
    if (options.output) {
        // -o names the joined file; a folder in its path lies in -C's folder or the current one.
        const std::size_t slash = options.output->rfind('/');
        request.targetName = options.output->substr(slash == std::string::npos ? 0 : slash + 1);
        if (slash != std::string::npos) {
            const std::string folder = slash == 0 ? "/" : options.output->substr(0, slash);
            request.destination = folder.front() == '/' || options.directory.empty()
                                      ? folder
                                      : options.directory + "/" + folder;
        }
        joined = *options.output;
        request.targetNamed = true;
    }
    request.durable = !options.noSync;
    request.recovery = set->recovery;
    FailureDetail detail;
    const MessageId id = pelk::Recombine(request, displays.sinks(), &detail);
    if (detail.file.empty() && (id == MessageId::IDS_TARGETEXISTS || id == MessageId::IDS_JOINEDDAMAGED ||
                                id == MessageId::IDS_BADTARGETNAME))
        detail.file = options.directory.empty() || (options.output && options.output->front() == '/')
                          ? joined
                          : options.directory + "/" + joined;
    return Ended(displays, options, detail);
}

// A command on the named set that reports through the status line alone: `work(set, status, detail)`.
template <typename Work>
RunOutcome RunOnNamedSet(const Options& options, Work work)
{
    Displays displays(Activity::Joining, options);
    RunOutcome refusal;
    const std::optional<NamedSet> set = NamedSetOrRefusal(displays, options, refusal);
    if (!set)
        return refusal;
    FailureDetail detail;
    // Whatever `work` returns is ignored. Ended() takes the result from the status printer, so
    // `work` has to report its final message there.
    work(*set, displays.status(), &detail);
    return Ended(displays, options, detail);
}

// VerifySet() gets no detail to fill, so a failure is named after the inserted piece or the file
// from the command line.
RunOutcome RunVerify(const Options& options)
{
    return RunOnNamedSet(options, [](const NamedSet& set, auto& status, FailureDetail*) { VerifySet(set, status); });
}

RunOutcome RunChecksum(const Options& options)
{
    return RunOnNamedSet(options, [&](const NamedSet& set, auto& status, FailureDetail* detail) {
        WriteSetChecksums(set, status, !options.noSync, detail);
    });
}

RunOutcome RunProtect(const Options& options)
{
    return RunOnNamedSet(options, [&](const NamedSet& set, auto& status, FailureDetail* detail) {
        // The amount is dereferenced untested: ParseCommandLine() refuses protect without
        // --recovery.
        ProtectSet(set, *options.recovery, status, !options.noSync, detail);
    });
}

RunOutcome RunRepair(const Options& options)
{
    return RunOnNamedSet(options, [&](const NamedSet& set, auto& status, FailureDetail* detail) {
        RepairSet(set, status, !options.noSync, detail);
    });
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
    // Command::None ends here with a default outcome; ParseCommandLine() never pairs it with
    // Action::Run.
    return {};
}

} // namespace pelk::cli
