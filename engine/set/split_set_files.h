#pragma once

// Names and contents of the files of a split set: the numbered pieces, the info file (.PLK) and the join
// batch file (.BAT), and the name of its checksum file.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/digest/digest.h"
#include "platform/folder.h"

namespace pelk {

// The base name, a dot and n with at least three digits: report.001 ... report.999, report.1000.
std::string MakePieceName(std::string_view baseName, std::int64_t n);

std::string InfoFileName(std::string_view baseName);     // base name + ".PLK"
std::string JoinBatchName(std::string_view baseName);    // base name + ".BAT"
// Base name + the algorithm's extension: ".sha256" for SHA-256.
std::string ChecksumFileName(std::string_view baseName, const DigestAlgorithm& algorithm);
// Whether `name` is the base name's checksum file of any known algorithm.
bool IsChecksumFileName(std::string_view name, std::string_view baseName);

// The info file: the source name (name and extension of the source path) and `pieceCount`, each on a
// CR LF line.
std::string InfoFileText(std::string_view sourcePath, std::int32_t pieceCount);

// The line a batch file for a name that is not all ASCII begins with: the interpreter then reads the rest,
// whose names are in UTF-8, in UTF-8.
inline constexpr std::string_view kUtf8CodePageLine = "@chcp 65001 > nul";

// The command-interpreter lines that join pieces 1..pieceCount into the source name: after
// kUtf8CodePageLine where a name is not all ASCII, one line
// `copy /b "p1"+"p2"... "source"` whenever it fits the interpreter's 8,191-character limit; otherwise a first
// line of the pieces that fit and lines that append the rest to the target, each within the limit.
std::string JoinBatchText(std::string_view baseName, std::string_view sourceName, std::int32_t pieceCount);

// Why a name cannot go into a split set's text files, if it cannot.
bool BreaksInfoFile(std::string_view sourceName); // a CR or LF would split its line
bool BreaksJoinBatch(std::string_view fileName);  // a quote, a byte a Windows file name may not hold, or not UTF-8

struct InfoFileContent {
    enum class Result { Read, NotInfoFile, CannotOpen };
    Result result = Result::CannotOpen;
    std::string sourceName;      // line 1 without drive and folder; empty when the file has no line 1
    std::int32_t pieceCount = 0; // line 2 as strtoul reads it, taken as signed; 0 when there is no line 2
};

// Reads an info file the way a Windows text-mode reader does: CR LF is one line feed, a lone CR stays, the
// byte 0x1A ends the file, and each line is read with room for 254 bytes. A path whose extension is not
// .plk (any letter case) is refused as NotInfoFile without being opened.
InfoFileContent ReadInfoFile(const std::string& infoPath);
// The same for the entry `name` of `folder`, a symbolic link not followed.
InfoFileContent ReadInfoFile(const platform::Folder& folder, const std::string& name);

// The same for a file already open for reading (an info file rebuilt under no name).
InfoFileContent ReadOpenInfoFile(platform::File file);

// strtoul in base 10 with a 32-bit unsigned long: white space, optional sign, digits, clamped at
// 4294967295, a minus negating modulo 2^32.
std::uint32_t ParseUnsigned32(std::string_view text);

} // namespace pelk
