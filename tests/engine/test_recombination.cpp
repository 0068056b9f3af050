/*
 * Joins sets of pieces back into one target and judges each run by what the sinks recorded and by
 * what is left on disk. The fixture works on relative names in a temporary folder: makePieces lays
 * out the pieces and their info file, recombine runs the engine with the fixture's recorder, and
 * the last status text tells the outcome. Faults are either arranged beforehand or set off in the
 * middle of a run by an onStatus hook that waits for a piece's name to be displayed. Where a run
 * is refused or fails, the tests also check that no new target stays behind.
 */
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <cstdio>
#include <functional>
#include <optional>
#include <ostream>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/divide/division.h"
#include "engine/join/recombination.h"
#include "engine/set/split_path.h"
#include "engine/set/split_set_files.h"
#include "platform/interruption.h"
#include "support/labelled_cases.h"
#include "support/recording_sinks.h"
#include "support/temp_dir.h"

namespace pelk {
namespace {

using test::PrintTo;

using test::Exists;
using test::FileSize;
using test::PatternBytes;
using test::ReadFile;
using test::RecordingSinks;
using test::WriteFile;

// Only the last piece is stamped with these, so a target that took its times from another piece
// would not match.
const test::Times kLastPieceTimes{1100000000, 1300000000};

class RecombinationTest : public test::TempDirTest {
protected:
    // Pieces report.001 ... of the given sizes, the last one stamped with kLastPieceTimes.
    std::string makePieces(const std::vector<std::size_t>& sizes, const std::string& base = "report")
    {
        // Collects the same bytes in piece order; the returned string is what a correct join must
        // produce.
        std::string joined;
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            const std::string piece = PatternBytes(sizes[i], static_cast<unsigned>(i + 7));
            WriteFile(MakePieceName(base, static_cast<std::int64_t>(i + 1)), piece);
            joined += piece;
        }
        // Stamped after the write, which would otherwise set the modification time anew. An empty
        // list has no last piece to stamp.
        if (!sizes.empty())
            test::SetFileTimes(MakePieceName(base, static_cast<std::int64_t>(sizes.size())), kLastPieceTimes);
        // The info file names report.doc whatever the base is. Tests hand target and count to
        // recombine themselves, so these may differ from what is written here.
        WriteFile(base + ".PLK", "report.doc\r\n" + std::to_string(sizes.size()) + "\r\n");
        return joined;
    }

    void recombine(const std::string& infoPath, const std::string& target, std::int32_t count)
    {
        Recombine(infoPath, target, count, recorder.sinks());
    }

    // Keeps collecting over all runs of one test. A test that compares whole event lists after
    // several runs needs a recorder of its own for each; lastStatus is enough for the others.
    RecordingSinks recorder;
};

TEST_F(RecombinationTest, JoinsPiecesInBlocksAndGivesTheTargetTheLastPiecesTimes)
{
    const std::string joined = makePieces({130000, 130000, 10000});
    recombine("report.PLK", "report.doc", 3);

    EXPECT_EQ(recorder.statusTexts(),
              (std::vector<std::string>{"", "report.001", "report.002", "report.003", "finished"}));
    // With three pieces the position skips 1 and ends at 4, one past the range.
    EXPECT_EQ(recorder.eventsOf("total"), (std::vector<std::string>{"total.range:3", "total.pos:0", "total.pos:2",
                                                                    "total.pos:3", "total.pos:4"}));
    // The range is the number of whole 60000-byte blocks: 130000 gives 2 with a rest of 10000, and
    // 10000 gives 0. The rest adds no step of its own.
    EXPECT_EQ(recorder.eventsOf("piece"),
              (std::vector<std::string>{"piece.pos:0",                                               // run start
                                        "piece.range:2", "piece.pos:0", "piece.pos:1", "piece.pos:2", // 2 + rest
                                        "piece.range:2", "piece.pos:0", "piece.pos:1", "piece.pos:2", // 2 + rest
                                        "piece.range:0", "piece.pos:0"}));                            // rest only
    // Times are compared before the content, because reading the file can move its access time.
    EXPECT_EQ(test::FileTimesOf("report.doc"), kLastPieceTimes);
    EXPECT_EQ(ReadFile("report.doc"), joined);
    EXPECT_EQ(FileSize("report.doc"), 270000);
}

TEST_F(RecombinationTest, RoundTripsAtThePieceSizeBoundaries)
{
    // 24 blocks of 60000 bytes. The sizes below fill one piece exactly, pass it by one byte, fill
    // three, and leave a last piece one byte short of a block; the two sizes below p are cut into
    // pieces of 1000 instead.
    constexpr std::uint32_t p = 1440000;
    for (const std::size_t size : {std::size_t{p}, std::size_t{p} + 1, std::size_t{3} * p, std::size_t{p} + 59999,
                                   std::size_t{60000}, std::size_t{59999}}) {
        const std::string content = PatternBytes(size, static_cast<unsigned>(size));
        ::mkdir("in", 0755);
        // The source lies in a subfolder because the join writes data.bin to the current folder,
        // and a source there would be refused as an existing target.
        WriteFile("in/data.bin", content);
        // These times make the whole trip: from the source to its pieces, and from the last piece
        // to the joined file.
        test::SetFileTimes("in/data.bin", kLastPieceTimes);
        const std::uint32_t pieceSize = size < p ? 1000 : p;
        Divide("in/data.bin", "data", pieceSize, false, recorder.sinks());
        ASSERT_EQ(recorder.lastStatus(), "finished") << size;

        const InfoFileContent info = ReadInfoFile("data.PLK");
        ASSERT_EQ(info.result, InfoFileContent::Result::Read);
        // Division rounded up: 1440001 bytes at 1440000 give 2 pieces, and 59999 bytes at 1000
        // give 60.
        EXPECT_EQ(info.pieceCount, static_cast<std::int32_t>((size + pieceSize - 1) / pieceSize));
        recombine("data.PLK", info.sourceName, info.pieceCount);
        ASSERT_EQ(recorder.lastStatus(), "finished") << size;
        EXPECT_EQ(test::FileTimesOf("data.bin"), kLastPieceTimes) << size;
        EXPECT_EQ(ReadFile("data.bin"), content) << size;
        // Every round uses the same names, so a data.bin left over would stop the next join. The
        // subfolder goes first, since remove in the loop below cannot delete a directory that
        // still has entries.
        std::filesystem::remove_all(dir() + "/in");
        for (const auto& entry : std::filesystem::directory_iterator(dir()))
            std::filesystem::remove(entry.path());
    }
}

TEST_F(RecombinationTest, ManyOneBytePiecesPastThreeDigits)
{
    // From piece 1000 on, the names have four digits, and sorted as text data.1000 comes before
    // data.101. Joining in any order but the numeric one would change the content.
    const std::string content = PatternBytes(2500);
    ::mkdir("in", 0755);
    WriteFile("in/data.bin", content);
    Divide("in/data.bin", "data", 1, false, recorder.sinks());
    const InfoFileContent info = ReadInfoFile("data.PLK");
    EXPECT_EQ(info.pieceCount, 2500);
    recombine("data.PLK", info.sourceName, info.pieceCount);
    EXPECT_EQ(recorder.lastStatus(), "finished");
    EXPECT_EQ(ReadFile("data.bin"), content);
}

// An existing target is never opened for writing, whatever the pieces hold, and keeps its content and times.
TEST_F(RecombinationTest, ExistingTargetIsLeftAloneBeforeAnyPieceIsRead)
{
    // Pieces above a block, below a block and empty: the refusal must be the same for each.
    for (const std::vector<std::size_t>& sizes :
         {std::vector<std::size_t>{60000, 5}, std::vector<std::size_t>{59999}, std::vector<std::size_t>{0, 0}}) {
        WriteFile("report.doc", "precious");
        test::SetFileTimes("report.doc", {5, 6});
        makePieces(sizes);
        // A fresh recorder for each round, since the complete list of status texts is compared.
        RecordingSinks run;
        Recombine("report.PLK", "report.doc", static_cast<std::int32_t>(sizes.size()), run.sinks());
        EXPECT_EQ(run.statusTexts(), (std::vector<std::string>{"", "recombined file exists already"}));
        EXPECT_EQ(test::FileTimesOf("report.doc"), (test::Times{5, 6}));
        EXPECT_EQ(ReadFile("report.doc"), "precious");
    }
    // A dangling symbolic link under the target name counts as existing, too.
    ASSERT_EQ(::symlink("nowhere", "dangling.doc"), 0);
    // Creating a file through the link would make "nowhere" appear, which the last check rules
    // out.
    recombine("report.PLK", "dangling.doc", 1);
    EXPECT_EQ(recorder.lastStatus(), "recombined file exists already");
    EXPECT_FALSE(Exists("nowhere"));
}

struct RefusalCase {
    const char* label;
    std::string infoPath;
    std::string target;
    std::int32_t count;
    // The only status text expected after the empty one at the start of the run.
    std::string message;
};

class RecombinationRefusalTest : public RecombinationTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RecombinationRefusalTest, RefusesWithoutCreatingAnything)
{
    makePieces({100, 100, 100});
    ::mkdir("folder.PLK", 0755);
    ::mkdir("gap.002", 0755);
    // The set "gap" has a real first piece, while its second name is taken by a directory.
    WriteFile("gap.001", "x");
    WriteFile("gap.PLK", "g\r\n2\r\n");
    recombine(GetParam().infoPath, GetParam().target, GetParam().count);
    EXPECT_EQ(recorder.statusTexts(), (std::vector<std::string>{"", GetParam().message}));
    // The refusal comes before the progress range is set, so no total event may appear.
    EXPECT_TRUE(recorder.eventsOf("total").empty());
    // report.002, the target of one row, is left out here because it exists from the start as a
    // piece.
    for (const char* name : {"report.doc", "g"})
        EXPECT_FALSE(Exists(name)) << name;
}

// Each row spoils one thing and keeps the rest usable. Asking for 5 pieces where 3 exist must name
// the first gap, report.004, and a target called report.002 meets the piece of that name and is
// refused like any existing file.
INSTANTIATE_TEST_SUITE_P(
    Inputs, RecombinationRefusalTest,
    ::testing::Values(RefusalCase{"empty_info_path", "", "report.doc", 3, "file not specified"},
                      RefusalCase{"missing_info_file", "none.PLK", "report.doc", 3, "no such file existing"},
                      RefusalCase{"info_path_is_a_directory", "folder.PLK", "report.doc", 3,
                                  "You cannot specify a directory."},
                      RefusalCase{"count_zero", "report.PLK", "report.doc", 0, "no pieces to recombine"},
                      RefusalCase{"count_negative", "report.PLK", "report.doc", -1, "no pieces to recombine"},
                      RefusalCase{"empty_target_name", "report.PLK", "", 3, "recombined file name not specified"},
                      RefusalCase{"more_pieces_than_present", "report.PLK", "report.doc", 5,
                                  "piece report.004 not found"},
                      RefusalCase{"piece_is_a_directory", "gap.PLK", "g", 2, "piece gap.002 not found"},

                      RefusalCase{"target_names_a_piece", "report.PLK", "report.002", 3,
                                  "recombined file exists already"}),
    test::CaseLabel());

// Joins of many pieces look the pieces up from one listing of the directory; each row changes one piece of
// 70 (or the directory around them) and must give what a look-up of every name gives.
struct ManyPiecesCase {
    const char* label;
    // Runs when the pieces, "folder" and "copy-of-17" are already there, so a row can point links
    // at them.
    std::function<void()> arrange;
    std::int32_t count;
    std::string message;
};

class ManyPiecesLookUpTest : public RecombinationTest, public ::testing::WithParamInterface<ManyPiecesCase> {};

// The rows below write this number out as their count, apart from the one that asks for 71, so
// they must change along with it.
constexpr std::size_t kManyPieces = 70;

// The old entry has to go first, as symlink fails on a name that exists. The pointee is not
// checked, which lets a row make a dangling link.
void ReplaceWithLink(const std::string& piece, const std::string& pointee)
{
    ASSERT_EQ(::unlink(piece.c_str()), 0);
    ASSERT_EQ(::symlink(pointee.c_str(), piece.c_str()), 0);
}

TEST_P(ManyPiecesLookUpTest, FindsPiecesAsALookUpOfEachNameWould)
{
    const std::string joined = makePieces(std::vector<std::size_t>(kManyPieces, 10));
    ::mkdir("folder", 0755);
    // Holds the same bytes as piece 17, so following a link to it would join to the right content;
    // only the refusal message shows that the link was noticed.
    WriteFile("copy-of-17", ReadFile("report.017"));
    GetParam().arrange();
    recombine("report.PLK", "report.doc", GetParam().count);
    EXPECT_EQ(recorder.lastStatus(), GetParam().message);
    if (GetParam().message == "finished") {
        EXPECT_EQ(ReadFile("report.doc"), joined);
    } else {
        // A look-up that fails must end the run before the target is created or any progress is
        // shown.
        EXPECT_FALSE(Exists("report.doc"));
        EXPECT_TRUE(recorder.eventsOf("total").empty());
    }
}

// Where two pieces are gone, the lower number is named, although the row removes 040 first. A
// directory under a piece's name counts as not found, while a link has a message of its own.
INSTANTIATE_TEST_SUITE_P(
    Pieces, ManyPiecesLookUpTest,
    ::testing::Values(
        ManyPiecesCase{"all_present", [] {}, 70, "finished"},
        ManyPiecesCase{"middle_piece_missing", [] { ::unlink("report.017"); }, 70, "piece report.017 not found"},
        ManyPiecesCase{"first_of_two_gaps_is_named",
                       [] {
                           ::unlink("report.040");
                           ::unlink("report.017");
                       },
                       70, "piece report.017 not found"},
        ManyPiecesCase{"last_piece_missing", [] {}, 71, "piece report.071 not found"},
        ManyPiecesCase{"middle_piece_is_a_directory",
                       [] {
                           ::unlink("report.017");
                           ::mkdir("report.017", 0755);
                       },
                       70, "piece report.017 not found"},
        ManyPiecesCase{"last_piece_is_a_directory",
                       [] {
                           ::unlink("report.070");
                           ::mkdir("report.070", 0755);
                       },
                       70, "piece report.070 not found"},
        // A link is never followed: it could lead to a device or to another process's memory.
        ManyPiecesCase{"link_to_a_file", [] { ReplaceWithLink("report.017", "copy-of-17"); }, 70,
                       "piece report.017 is not a regular file"},
        ManyPiecesCase{"link_to_a_directory", [] { ReplaceWithLink("report.017", "folder"); }, 70,
                       "piece report.017 is not a regular file"},
        ManyPiecesCase{"dangling_link", [] { ReplaceWithLink("report.017", "nowhere"); }, 70,
                       "piece report.017 is not a regular file"},
        // Too many other entries to read the directory whole: every name is looked up, with the same result.
        ManyPiecesCase{"crowded_directory_with_a_directory_piece",
                       [] {
                           for (int i = 0; i < 400; ++i)
                               WriteFile("other" + std::to_string(i), "");
                           ::unlink("report.017");
                           ::mkdir("report.017", 0755);
                       },
                       70, "piece report.017 not found"},
        ManyPiecesCase{"crowded_directory_all_present",
                       [] {
                           // The same crowd with no piece at fault, so that looking up name by
                           // name is also seen to succeed.
                           for (int i = 0; i < 400; ++i)
                               WriteFile("other" + std::to_string(i), "");
                       },
                       70, "finished"}),
    test::CaseLabel());

// The count comes from an info file and may be far beyond any directory: the look-up costs what the
// directory holds, not what the count claims.
TEST_F(RecombinationTest, CountFarBeyondThePiecesIsRefusedCheaply)
{
    makePieces({100, 100, 100});
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    // The largest value a 32-bit signed count can hold. Even one byte kept for each claimed piece
    // would take about 2 GiB.
    recombine("report.PLK", "report.doc", 2147483647);
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    EXPECT_EQ(recorder.lastStatus(), "piece report.004 not found");
    EXPECT_FALSE(Exists("report.doc"));
    // ru_maxrss is a peak that does not fall again and is given in KiB on Linux, so the difference
    // is how far this run raised it; the bound is 64 MiB.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "KiB of peak memory more";
}

TEST_F(RecombinationTest, PiecesAreFoundUnderTheInfoFilesOwnNameInTheCurrentDirectory)
{
    const std::string joined = makePieces({10, 10}, "renamed");
    ::mkdir("elsewhere", 0755);
    // Only the info file lies in this folder, with a lower-case extension and plain line feeds.
    // The base "renamed" comes from its name, while the pieces are taken from the current
    // directory.
    WriteFile("elsewhere/renamed.plk", "report.doc\n2\n");
    recombine(path("elsewhere/renamed.plk"), "report.doc", 2);
    EXPECT_EQ(recorder.lastStatus(), "finished");
    EXPECT_EQ(ReadFile("report.doc"), joined);
}

TEST_F(RecombinationTest, FailedWriteRemovesThePartialTarget)
{
    makePieces({130000, 130000});
    {
        // The limit falls inside the second piece: the first 130000 bytes fit and then only 20000
        // more. The inner block lifts it again before the checks.
        test::FileSizeLimit diskFull(150000);
        recombine("report.PLK", "report.doc", 2);
    }
    EXPECT_EQ(recorder.lastStatus(), "Error:disk size");
    EXPECT_FALSE(Exists("report.doc"));
    EXPECT_EQ(FileSize("report.002"), 130000);
}

// A display of bytes and rate (pelk-cli's progress line) is taken away before the outcome of a run that
// failed once bytes moved, whichever side failed.
TEST_F(RecombinationTest, AFailureAfterTheFirstByteEndsTheTransferBeforeItsMessage)
{
    const struct {
        const char* name;
        bool diskFull;
        const char* outcome;
    } cases[] = {{"write fails", true, "Error:disk size"}, {"piece shrinks", false, "failed to read report.002"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new recorder for each case, so that exactly one begun and one ended event can be
        // expected.
        RecordingSinks sinks;
        makePieces({130000, 130000, 130000});
        // Called while the run displays a piece's name, so the file shrinks under a join that is
        // already under way.
        sinks.onStatus = [&](const std::string& text) {
            if (!c.diskFull && text == "report.002") {
                ASSERT_EQ(::truncate("report.002", 70000), 0);
            }
        };
        {
            // The optional lets both cases share one call: the limit exists only for the write
            // failure and ends with this block.
            std::optional<test::FileSizeLimit> diskFull;
            if (c.diskFull)
                diskFull.emplace(150000);
            Recombine("report.PLK", "report.doc", 3, sinks.sinksWithTransfer());
        }
        EXPECT_EQ(sinks.lastStatus(), c.outcome);
        const std::vector<std::string>& events = sinks.events();
        EXPECT_EQ(sinks.eventsOf("transfer"), (std::vector<std::string>{"transfer.begun", "transfer.ended"}));
        // Being somewhere before the outcome is not enough: the very next event after the end of
        // the transfer must be the final status.
        const auto ended = std::find(events.begin(), events.end(), "transfer.ended");
        EXPECT_TRUE(ended != events.end() && ended + 1 != events.end() && *(ended + 1) == "status:" + std::string(c.outcome));
        // Clears away a target that a failed check may have left, which would turn the next case
        // into a refusal.
        std::remove("report.doc");
    }
}

TEST_F(RecombinationTest, ShortReadFromAPieceRemovesThePartialTarget)
{
    makePieces({130000, 130000, 130000});
    // At 70000 bytes the piece still fills its first block of 60000, but the second finds only
    // 10000. The shortage thus shows in the middle of the piece, after report.001 was joined.
    recorder.onStatus = [](const std::string& text) {
        if (text == "report.002") {
            ASSERT_EQ(::truncate("report.002", 70000), 0); // shrinks after its length was taken
        }
    };
    recombine("report.PLK", "report.doc", 3);
    EXPECT_EQ(recorder.lastStatus(), "failed to read report.002");
    EXPECT_FALSE(Exists("report.doc"));
}

// A name from an info file is only ever a name in the destination folder: whatever code set took the path
// apart, one that would still reach through a separator is refused before anything is created.
TEST_F(RecombinationTest, TargetNameThatWouldLeaveTheFolderIsRefused)
{
    makePieces({10, 5});
    ASSERT_EQ(::mkdir("elsewhere", 0755), 0);
    // If the first name below were opened as a path, this link would lead it into "elsewhere" and
    // create pwned.bin there.
    ASSERT_EQ(::symlink("elsewhere", "dl\x81"), 0);
    // The explicit length keeps the zero byte and the "b" after it; without it the string would
    // end at "a", an ordinary name.
    for (const std::string& name : {std::string("dl\x81/pwned.bin"), std::string(".."), std::string("a\0b", 3)}) {
        recombine("report.PLK", name, 2);
        EXPECT_EQ(recorder.lastStatus(), "the info file names no usable file");
    }
    EXPECT_TRUE(std::filesystem::is_empty("elsewhere"));
}

// The engine as the window drives it: a signal arriving during a piece stops the run at the next block.
TEST_F(RecombinationTest, InterruptionLeavesNoTarget)
{
    makePieces({200000, 200000, 1000});
    // Must come before the run, because the default action of SIGINT would end the test program.
    platform::InstallInterruptHandlers();
    recorder.onStatus = [](const std::string& text) {
        if (text == "report.002")
            std::raise(SIGINT);
    };
    recombine("report.PLK", "report.doc", 3);
    EXPECT_EQ(platform::InterruptingSignal(), SIGINT);
    // The interruption is remembered for the whole process and would otherwise reach into later
    // runs. It is read first, since clearing forgets the signal.
    platform::ClearInterruption();
    EXPECT_EQ(recorder.lastStatus(), "interrupted");
    EXPECT_FALSE(Exists("report.doc"));
    // Gives SIGINT its default action back, so the handler does not stay in place for the tests
    // that follow.
    std::signal(SIGINT, SIG_DFL);
}

} // namespace
} // namespace pelk
