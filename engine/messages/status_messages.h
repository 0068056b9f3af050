#pragma once

// The status messages that the engines leave in a form's status line, in English and Japanese.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/messages/display_sinks.h"
#include "language/language.h"

namespace pelk {

enum class MessageId : std::uint16_t {
    IDS_NOFILENAME = 61204,
    IDS_NOFILE = 61205,
    IDS_ISDIRECTORY = 61206,
    IDS_TOOLARGE = 61208,
    IDS_SMALLERTHANSIZE = 61209,
    IDS_NOSPACEINFO = 61210,
    IDS_DRIVESPACE = 61211,
    IDS_NOTENOUGHSPACE = 61212,
    IDS_OPENERROR = 61213,
    IDS_DIVIDEERROR = 61214,
    IDS_FINISHED = 61215,
    IDS_TARGETEXISTS = 61217,
    IDS_DISKSIZEERROR = 61218,
    // Refusals that keep a run from damaging a file or writing a broken split set.
    IDS_ZEROSIZE = 61219,
    IDS_SOURCEINSET = 61220,
    IDS_NAMEBREAKSINFO = 61221,
    IDS_NAMEBREAKSBATCH = 61222,
    IDS_MISSINGPIECE = 61223,
    IDS_NOPIECES = 61224,
    IDS_NOTARGETNAME = 61225,
    IDS_TARGETCREATEERROR = 61226,
    IDS_PIECEREADERROR = 61227,
    IDS_NOTINFOFILE = 61228,
    // A run that could not be whole: interrupted, sharing its set, reading something that is not a piece.
    IDS_INTERRUPTED = 61229,
    IDS_SETBUSY = 61230,
    IDS_SOURCECHANGED = 61231,
    IDS_PIECENOTREGULAR = 61232,
    IDS_PIECESHAPE = 61233,
    IDS_NAMETOOLONG = 61234,
    IDS_BADTARGETNAME = 61235,
    IDS_NOTREGULAR = 61236,
    IDS_TOOMANYPIECES = 61237,
    IDS_FOLDERERROR = 61238,
    // Checksums of a set (NAME.sha256).
    IDS_PIECEDAMAGED = 61239,
    IDS_JOINEDDAMAGED = 61240,
    IDS_CHECKSUMUNUSABLE = 61241,
    IDS_CHECKSUMLACKS = 61242,
    IDS_PIECEOK = 61243,
    IDS_SIZESONLY = 61244,
    IDS_SETWHOLE = 61245,
    IDS_SETDAMAGED = 61246,
    // A division that would write over or remove a file that is not its own set's.
    IDS_SOURCEISSETFILE = 61247,
    IDS_CHECKSUMNOTSET = 61248,
    // Naming another tool's set by a piece that is not its first.
    IDS_NOTFIRSTPIECE = 61250,
    // A set's missing pieces counted in ranges rather than one line each.
    IDS_MISSINGPIECES = 61270,
    IDS_MOREMISSING = 61271,
    // Recovery files (NAME.par2 and its volumes): making them, and rebuilding pieces from them.
    IDS_RECOVERYSLICES = 61300,
    IDS_SLICESWHOLE = 61301,
    IDS_CANREBUILD = 61302,
    IDS_CANNOTREBUILD = 61303,
    IDS_PIECESREBUILT = 61304,
    IDS_RECOVERYUNUSABLE = 61305,
    IDS_NOTPROTECTED = 61306,
    IDS_TOOMANYFORRECOVERY = 61308,
    IDS_RECOVERYBEYONDSET = 61309,
    IDS_NORECOVERY = 61310,
    IDS_REBUILDFAILED = 61311,
    IDS_FINISHEDREBUILT = 61312,
    IDS_TOOMUCHLOST = 61313,
    IDS_NODIGESTLIBRARY = 61315,
    IDS_NOSHA256LIBRARY = 61316,
    // Another user's file, or something that is no file of this program's, under a name a run needs.
    IDS_FILEINTHEWAY = 61317,
    // Recovery files that the set's own evidence overrules.
    IDS_RECOVERYNOTSET = 61318,
    IDS_RECOVERYCONTRADICTS = 61319,
    IDS_NAMEHOLDSBACKSLASH = 61320,
    IDS_PIECEBEYONDCOUNT = 61321,
    // A division whose set's names hold the set of a file of another name (%1: that file's name).
    IDS_OTHERFILESSET = 61322,
    // A join that reads the info file its recovery files rebuild, the one there being lost or damaged.
    IDS_INFOREBUILT = 61323,
    // A file under another name whose bytes are a lost piece's (%1: the file, an arrow, the piece).
    IDS_STANDIN = 61324,
    // What verify checked of a piece it calls whole: its size alone, or its slices against the recovery files
    // (IDS_PIECEOK: its digest against the checksum file).
    IDS_PIECESIZEOK = 61325,
    IDS_PIECESLICESOK = 61326,
    // A join of a set that no info file counts and no checksum file lists (%1: its last piece found).
    IDS_SETENDUNCHECKED = 61327,
};

// The message's text in the current language; empty for an id that names no message.
std::string LoadStatusMessage(MessageId id);
std::string LoadStatusMessage(MessageId id, Language language);

// The message as pelk-cli words it: its own text where the command line's conventions word it otherwise,
// else the window's (the one above).
std::string LoadCommandLineMessage(MessageId id, Language language);

// The message with every "%1" replaced by `insert`.
std::string FormatStatusMessage(MessageId id, std::string_view insert);

// A status display that words the engine's messages itself (the command line's, after its own conventions)
// instead of showing the table's text. showStatus still receives the texts that are no message: the name
// of the file being written.
class MessageSink : public StatusSink {
public:
    virtual void showMessage(MessageId id, std::string_view insert) = 0;
};

// Shows the message, with its insert, on a run's status line (a MessageSink gets the id itself), and returns
// its id: a run ends with `return ShowMessage(...)`.
MessageId ShowMessage(StatusSink& status, MessageId id);
MessageId ShowMessage(StatusSink& status, MessageId id, std::string_view insert);

} // namespace pelk
