#pragma once

// pelk-cli's wording of the engine's run messages, in English and Japanese, after the conventions of the
// system's command-line tools: a message says what went wrong, and the failure line adds the file it is
// about ("pelk-cli: no such info file: missing.PLK"). Both wordings are columns of one table
// (engine/messages/status_messages.cpp).

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/messages/status_messages.h"

namespace pelk::cli {

// What the file named on the command line is: it decides how a missing one is worded.
enum class NamedFile { Source, InfoFile, Piece };

// The message without the file it is about. `insert` is the engine's: a piece's name where the message
// concerns a piece, a number of bytes for IDS_NOTENOUGHSPACE (with `freeBytes` beside it).
std::string RunMessageText(MessageId id, std::string_view insert, NamedFile named, std::uint64_t freeBytes = 0);

// The number of bytes a message's insert gives in decimal (IDS_DRIVESPACE, IDS_NOTENOUGHSPACE).
std::uint64_t InsertedNumber(std::string_view insert);

// Whether the message is about the piece its insert names rather than the file the command line named.
bool IsAboutInsertedPiece(MessageId id);

// The outcomes of a run that did what was asked.
bool IsSuccess(MessageId id);

// One of verify's lines: "NAME: OK", "NAME: the piece is damaged".
std::string PieceVerdictLine(MessageId id, std::string_view piece);

// "free space: 1.2 GB"
std::string FreeSpaceLine(std::uint64_t freeBytes);

} // namespace pelk::cli
