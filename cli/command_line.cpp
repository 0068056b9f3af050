/*
 * Turns the program's arguments into one of four answers: run, show help, show the version, or a
 * usage problem in one line. The CLI11 parser writes plain options straight into an Options
 * object, while sizes, counts and recovery amounts stay text until the parse has succeeded and are
 * then converted and checked. Words and options the parser cannot place are collected, not refused
 * by it, so this code can word the problem. The checks run in a fixed order and the first one that
 * fails is the one reported.
 */
#include "command_line.h"

#include <algorithm>
#include <array>
#include <vector>

#include <CLI/CLI.hpp>

#include "texts.h"

namespace pelk::cli {
namespace {

using Action = ParsedCommandLine::Action;

ParsedCommandLine Problem(UsageProblem problem, std::string_view insert = {})
{
    return {Action::UsageError, {}, UsageProblemText(problem, insert)};
}

// Appends the reason after a colon, for values whose refusal has a text of its own.
ParsedCommandLine Problem(UsageProblem problem, std::string_view insert, const std::string& reason)
{
    return {Action::UsageError, {}, UsageProblemText(problem, insert) + ": " + reason};
}

// The first argument the parser left over, as a problem: an option no command takes, or one word too many.
std::optional<ParsedCommandLine> LeftOver(const std::vector<std::string>& remaining, bool atTopLevel)
{
    for (const std::string& argument : remaining) {
        if (argument == "--")
            continue;
        // A lone "-" is a word, not an option: it stands for standard input as divide's source.
        if (argument.size() > 1 && argument[0] == '-')
            return Problem(UsageProblem::UnknownOption, argument);
        return Problem(atTopLevel ? UsageProblem::UnknownCommand : UsageProblem::UnexpectedArgument, argument);
    }
    return std::nullopt;
}

// Option values as typed. Being strings, they pass the parser whatever they hold, so a bad number
// is reported by the checks below and not as a conversion error.
struct Values {
    std::string size;
    std::string count;
    std::string recovery;
};

// Turns the option texts into numbers; a problem when one is not a valid size or count.
std::optional<ParsedCommandLine> TakeValues(const Values& values, const CLI::App& divide, Options& options)
{
    // Both counts are 0 when another command was parsed, so this can run for every command. It has
    // to ask divide itself: count() throws for an option the command does not define.
    const bool sized = divide.count("--size") > 0;
    const bool counted = divide.count("--number") > 0;
    if (sized && counted)
        return Problem(UsageProblem::SizeAndNumber);
    if (sized) {
        const PieceSizeOrRefusal size = ParsePieceSize(values.size);
        if (const auto* refusal = std::get_if<SizeRefusal>(&size))
            return Problem(UsageProblem::BadSize, values.size, SizeRefusalText(*refusal, values.size));
        options.pieceSize = std::get<std::uint32_t>(size);
    }
    if (counted) {
        const PieceCountOrRefusal count = ParsePieceCount(values.count);
        if (const auto* refusal = std::get_if<CountRefusal>(&count))
            return Problem(UsageProblem::BadCount, values.count, CountRefusalText(*refusal));
        options.pieceCount = std::get<std::uint64_t>(count);
    }
    return std::nullopt;
}

// Precondition: `sub` defines --recovery, as divide and protect do. Without the option,
// options.recovery stays empty and that is no problem here; the caller decides whether the command
// needs it.
std::optional<ParsedCommandLine> TakeRecovery(const Values& values, const CLI::App& sub, Options& options)
{
    if (sub.count("--recovery") == 0)
        return std::nullopt;
    options.recovery = ParseRecoveryAmount(values.recovery);
    if (!options.recovery)
        return Problem(UsageProblem::BadRecovery, values.recovery);
    return std::nullopt;
}

} // namespace

std::optional<RecoveryAmount> ParseRecoveryAmount(std::string_view text)
{
    const bool percent = !text.empty() && text.back() == '%';
    if (percent)
        text.remove_suffix(1);
    // Without a point, `whole` is the entire text, because substr takes npos as "to the end".
    const auto point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    const auto digits = [](std::string_view part) {
        return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // The digit test passes an empty part, so emptiness is checked separately: ".5%" and "5.%" are
    // refused, and so is "5.0", a point without a percent sign. Ten digits at most keep the value,
    // even times 1000, well inside 64 bits.
    if (whole.empty() || whole.size() > 10 || !digits(whole) || !digits(fraction) || fraction.size() > 3 ||
        (!percent && point != std::string_view::npos) || (point != std::string_view::npos && fraction.empty()))
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : whole)
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    RecoveryAmount amount;
    if (!percent) {
        if (value == 0 || value > 2147483647)
            return std::nullopt;
        amount.pieces = static_cast<std::uint32_t>(value);
        return amount;
    }
    // Percentages are counted in thousandths, without floating point. "12.5%" gives 12 * 1000 =
    // 12000, then 5 * 100 = 500, together 12500.
    std::uint64_t thousandths = value * 1000;
    std::uint64_t scale = 100;
    for (const char c : fraction) {
        thousandths += static_cast<std::uint64_t>(c - '0') * scale;
        scale /= 10;
    }
    // "0.000%" comes to 0 and "100.001%" to 100001; both are refused, while "100%" is exactly
    // 100000.
    if (thousandths == 0 || thousandths > 100000)
        return std::nullopt;
    amount.thousandthsOfPercent = static_cast<std::uint32_t>(thousandths);
    return amount;
}

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv)
{
    CLI::App app{"", "pelk-cli"};
    app.set_version_flag("-V,--version", "");
    app.allow_extras();
    app.allow_windows_style_options(false); // on Windows too: "/dir/x" is a path, never an option
    // No command at all passes the parser and is reported further down as NoCommand.
    app.require_subcommand(0, 1);

    Options options;
    Values values;
    // Every command binds to the same Options object, which works because at most one command is
    // parsed. The bindings are references, so the variables must outlive the parse.
    const auto command = [&](Command which) {
        CLI::App* sub = app.add_subcommand(std::string(CommandName(which)));
        sub->allow_extras();
        sub->add_option("FILE", options.file);
        sub->add_flag("-q,--quiet", options.quiet);
        return sub;
    };
    const auto last = CLI::MultiOptionPolicy::TakeLast; // a repeated option counts once, its last value wins
    CLI::App* divide = command(Command::Divide);
    // Positional words fill in the order they were added: FILE first, then NAME.
    divide->add_option("NAME", options.setName);
    divide->add_option("-b,--size", values.size)->multi_option_policy(last);
    divide->add_option("-n,--number", values.count)->multi_option_policy(last);
    divide->add_option("-C,--directory", options.directory)->multi_option_policy(last);
    divide->add_flag("--batch", options.batch);
    divide->add_flag("--checksum,!--no-checksum", options.checksum); // on unless turned off; the last one wins
    divide->add_flag("--replace", options.replace);
    divide->add_option("-r,--recovery", values.recovery)->multi_option_policy(last);
    divide->add_flag("--no-sync", options.noSync);
    divide->add_flag("-v,--verbose", options.verbose);
    CLI::App* recombine = command(Command::Recombine);
    recombine->add_option("-C,--directory", options.directory)->multi_option_policy(last);
    std::string output;
    recombine->add_option("-o,--output", output)->multi_option_policy(last)->allow_extra_args(false);
    recombine->add_flag("--no-sync", options.noSync);
    recombine->add_flag("-v,--verbose", options.verbose);
    // Recovery files under other names or in another folder: every use counts.
    const auto recoveryFrom = [&](CLI::App* sub) {
        // The target is a vector, so without this limit one use would also swallow the words after
        // it, FILE included.
        sub->add_option("--recovery-file", options.recoveryFiles)->allow_extra_args(false);
        sub->add_option("--recovery-folder", options.recoveryFolder)->multi_option_policy(last);
    };
    recoveryFrom(recombine);
    CLI::App* checksum = command(Command::Checksum);
    checksum->add_flag("-v,--verbose", options.verbose);
    CLI::App* protect = command(Command::Protect);
    protect->add_option("-r,--recovery", values.recovery)->multi_option_policy(last);
    protect->add_flag("--no-sync", options.noSync);
    protect->add_flag("-v,--verbose", options.verbose);
    CLI::App* repair = command(Command::Repair);
    repair->add_flag("--no-sync", options.noSync);
    repair->add_flag("-v,--verbose", options.verbose);
    recoveryFrom(repair);
    CLI::App* verify = command(Command::Verify);
    recoveryFrom(verify);
    const std::array commands{std::pair{Command::Divide, divide}, std::pair{Command::Recombine, recombine},
                              std::pair{Command::Verify, verify},
                              std::pair{Command::Checksum, checksum}, std::pair{Command::Protect, protect},
                              std::pair{Command::Repair, repair}};
    // Also called while handling a help request: "divide --help" gives Divide, "--help" alone
    // gives None. Falling back to the app keeps the pointer valid.
    const auto chosen = [&] {
        for (const auto& [which, sub] : commands) {
            if (sub->parsed())
                return std::pair{which, sub};
        }
        return std::pair{Command::None, &app};
    };

    // The specific exceptions derive from ParseError, so its handler must come last or it would
    // catch them too.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        Options helpFor;
        helpFor.command = chosen().first;
        return {Action::ShowHelp, helpFor, {}};
    } catch (const CLI::CallForVersion&) {
        return {Action::ShowVersion, {}, {}};
    } catch (const CLI::ArgumentMismatch& error) {
        // The parser names the option first: "--size: 1 required TEXT missing".
        const std::string text = error.what();
        return Problem(UsageProblem::OptionNeedsValue, text.substr(0, text.find(':')));
    } catch (const CLI::ParseError& error) {
        return {Action::UsageError, {}, error.what()};
    }

    const auto [which, sub] = chosen();
    // Comes before the NoCommand check, so a mistyped command is named instead of being reported
    // as missing.
    if (const auto problem = LeftOver(app.remaining(), true))
        return *problem;
    if (which == Command::None)
        return Problem(UsageProblem::NoCommand);
    if (const auto problem = LeftOver(sub->remaining(), false))
        return *problem;
    if (options.file.empty())
        return Problem(which == Command::Divide ? UsageProblem::NoSource : UsageProblem::NoInfoFile);
    if (const auto problem = TakeValues(values, *divide, options))
        return *problem;
    // Standard input has no file name to take the set's name from and no size known beforehand to
    // divide by a count, so NAME and --size are both required and --number cannot replace the
    // size.
    if (which == Command::Divide && options.file == "-") {
        if (options.setName.empty())
            return Problem(UsageProblem::NoSetName);
        if (!options.pieceSize)
            return Problem(options.pieceCount ? UsageProblem::NumberOfInput : UsageProblem::NoSizeOfInput);
    } else if (!options.setName.empty()) {
        // Reached for divide with a real source file: NAME is accepted only beside "-".
        return Problem(UsageProblem::UnexpectedArgument, options.setName);
    }
    if (recombine->count("--output") > 0) {
        // A path ending in "/" names a folder and leaves no file name. "-" passes, for standard
        // output.
        if (output.empty() || output.back() == '/')
            return Problem(UsageProblem::OptionNeedsValue, "--output");
        options.output = output;
    }
    if (const auto problem = which == Command::Protect  ? TakeRecovery(values, *protect, options)
                             : which == Command::Divide ? TakeRecovery(values, *divide, options)
                                                        : std::nullopt)
        return *problem;
    // The protect command reads the amount without testing it, so it must be present from here on.
    if (which == Command::Protect && !options.recovery)
        return Problem(UsageProblem::NoRecovery);
    if (which == Command::Divide && options.file == "-" && options.recovery)
        return Problem(UsageProblem::RecoveryOfInput);
    // Set only once every check has passed; a usage problem carries default options instead.
    options.command = which;
    return {Action::Run, options, {}};
}

} // namespace pelk::cli
