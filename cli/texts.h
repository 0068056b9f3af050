#pragma once

// pelk-cli's own texts in English and Japanese: the help, usage problems and the refusals of sizes and
// counts. The engine's run messages live in the engine's table; these follow the same language choice.

#include <cstdint>
#include <string>
#include <string_view>

#include "command.h"
#include "engine/messages/status_messages.h"
#include "piece_size.h"

namespace pelk::cli {

// The program's help (Command::None) or one command's, in the current language.
std::string HelpText(Command command);
std::string_view CommandName(Command command);

enum class UsageProblem {
    NoCommand,
    UnknownCommand,     // %1: the word
    UnknownOption,      // %1: the option
    UnexpectedArgument, // %1: the argument
    OptionNeedsValue,   // %1: the option
    NoSource,
    NoInfoFile,
    SizeAndNumber,
    BadSize,  // %1: the text; followed by the refusal's reason
    BadCount, // %1: the text; followed by the refusal's reason
    NoSetName,
    NoSizeOfInput,
    NumberOfInput,
    NoRecovery,
    BadRecovery, // %1: the text
    RecoveryOfInput,
};

// One line without the program's name: "unknown option '--frob'".
std::string UsageProblemText(UsageProblem problem, std::string_view insert = {});
// Why `text` is no piece size.
std::string SizeRefusalText(SizeRefusal refusal, std::string_view text);
std::string CountRefusalText(CountRefusal refusal);
// "Try 'pelk-cli --help'." in the current language.
std::string TryHelpText();

// Why a call failed, for the errno `error`: the system's text, or this program's own for the errors it
// defines (a name the system cannot hold as a file name).
std::string ErrorText(int error);

// Why `sourceSize` bytes do not divide into `pieceCount` pieces, as a run's message.
std::string PieceCountRefusalMessage(CountRefusal refusal, std::uint64_t sourceSize, std::uint64_t pieceCount);

} // namespace pelk::cli
