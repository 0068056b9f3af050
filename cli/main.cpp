// pelk-cli: divides a file into numbered pieces, or joins them back, from a terminal.

#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "engine/messages/display_text.h"
#include "engine/publish/set_publisher.h"
#include "platform/interruption.h"
#include "platform/terminal.h"
#include "texts.h"

using namespace pelk::cli;

namespace {

// Standard output that could not be written takes the run's success away.
int Flushed(int status)
{
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "pelk-cli: cannot write to standard output\n");
        return status == kExitFinished ? kExitFailed : status;
    }
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> arguments = pelk::platform::ProgramArguments(argc, argv);
    std::vector<char*> pointers;
    for (std::string& argument : arguments)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    pelk::platform::UseUtf8Console();
    const ParsedCommandLine parsed = ParseCommandLine(static_cast<int>(arguments.size()), pointers.data());
    switch (parsed.action) {
    case ParsedCommandLine::Action::ShowHelp:
        std::fputs(HelpText(parsed.options.command).c_str(), stdout);
        return Flushed(kExitFinished);
    case ParsedCommandLine::Action::ShowVersion:
        std::printf("pelk-cli %s\n", PELK_VERSION);
        return Flushed(kExitFinished);
    case ParsedCommandLine::Action::UsageError:
        std::fprintf(stderr, "pelk-cli: %s\n%s\n", pelk::EscapedForDisplay(parsed.problem).c_str(),
                     TryHelpText().c_str());
        return kExitUsage;
    case ParsedCommandLine::Action::Run:
        break;
    }
    // Each status text leaves at once, so that a program reading the output follows the run as it goes.
    pelk::platform::WriteLinesAtOnce(stdout);
    pelk::platform::InstallInterruptHandlers();
    pelk::AllowDescriptorsForRuns();
    const RunOutcome outcome = RunCommand(parsed.options);
    const int status = Flushed(ExitStatus(outcome));
    if (const std::string line = OutcomeLine(outcome); !line.empty())
        std::fprintf(stderr, "%s\n", line.c_str());
    return status;
}
