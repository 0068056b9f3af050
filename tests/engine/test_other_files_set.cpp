// A division never replaces the set of a file of another name unasked: photo.jpg and photo.png both make the
// set "photo", and dividing one must not silently take the other's pieces away.

#include <filesystem>
#include <functional>
#include <map>

#include <gtest/gtest.h>

#include "engine/divide/division.h"
#include "engine/divide/stream_division.h"
#include "support/labelled_cases.h"
#include "support/recording_sinks.h"
#include "support/temp_dir.h"

namespace pelk {
namespace {

using test::PatternBytes;
using test::PrintTo;
using test::ReadFile;
using test::WriteFile;

// The sources are sized around this: 3 * 1000 - 1 = 2999 bytes and 2 * 1000 + 5 = 2005 bytes both
// make three pieces, so photo.001 to photo.003 hold the whole of either one.
constexpr std::uint64_t kPiece = 1000;

// Maps each entry name in the current folder to its bytes, so comparing two snapshots shows a file
// that was added, removed or rewritten. Times are not part of it, and subfolders are not entered.
std::map<std::string, std::string> Snapshot()
{
    std::map<std::string, std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        entries[entry.path().filename().string()] = ReadFile(entry.path().filename().string());
    return entries;
}

// The base name is "photo" whatever the source is called, which is what makes two sources compete
// for one set. The recorded displays are dropped with the local sinks; only the outcome and, if
// asked for, the detail come back.
MessageId DivideFile(const std::string& source, bool checksum, bool replace, FailureDetail* detail = nullptr)
{
    DivisionRequest request;
    request.sourcePath = source;
    request.baseName = "photo";
    request.pieceSize = kPiece;
    request.checksum = checksum;
    request.replaceOtherSet = replace;
    request.durable = false;
    test::RecordingSinks sinks;
    return Divide(request, sinks.sinks(), detail);
}

struct OtherSetCase {
    const char* label;
    // Runs before the snapshot is taken, so the files it removes or rewrites belong to the state
    // that a refusal must preserve.
    std::function<void()> arrange; // after photo.jpg was divided with its checksum file
    std::string source;            // what is divided next
    bool replace;
    MessageId outcome;
    // Also filled in for replaced_when_asked: the set is still found there, although the division
    // then goes ahead.
    std::string setFile; // the file that tells the set is another's; empty where none does
};

class OtherFilesSetTest : public test::TempDirTest, public ::testing::WithParamInterface<OtherSetCase> {};

TEST_P(OtherFilesSetTest, ReplacesOnlyItsOwnSetUnasked)
{
    const OtherSetCase& c = GetParam();
    WriteFile("photo.jpg", PatternBytes(3 * kPiece - 1, 1));
    WriteFile("photo.png", PatternBytes(2 * kPiece + 5, 2));
    // With the checksum file written, both photo.PLK and photo.sha256 name photo.jpg; the rows
    // then take away one or both of these witnesses.
    ASSERT_EQ(DivideFile("photo.jpg", true, false), MessageId::IDS_FINISHED);
    c.arrange();
    const auto before = Snapshot();

    // Asked before the second division, because a division that succeeds puts its own set in place
    // of the one being looked for.
    DivisionRequest request;
    request.sourcePath = c.source;
    request.baseName = "photo";
    EXPECT_EQ(FindOtherFilesSet(request).has_value(), !c.setFile.empty()) << "what a front end would ask about";
    FailureDetail detail;
    EXPECT_EQ(DivideFile(c.source, false, c.replace, &detail), c.outcome);
    if (c.outcome == MessageId::IDS_OTHERFILESSET) {
        EXPECT_EQ(detail.file, c.setFile);
        EXPECT_EQ(Snapshot(), before) << "a refused division changes nothing";
        // The refused run left the set standing, so the same question still leads to photo.jpg,
        // even where only the checksum file is left to name it.
        EXPECT_EQ(FindOtherFilesSet(request)->sourceName, "photo.jpg");
    } else {
        // For photo.png the pieces are 1000, 1000 and 5 bytes; for photo.jpg the last one has 999.
        EXPECT_EQ(ReadFile("photo.001") + ReadFile("photo.002") + ReadFile("photo.003"), ReadFile(c.source));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sets, OtherFilesSetTest,
    ::testing::Values(
        OtherSetCase{"info_file_names_another_source", [] {}, "photo.png", false, MessageId::IDS_OTHERFILESSET,
                     "photo.PLK"},
        OtherSetCase{"checksum_file_names_it_without_the_info_file",
                     [] { std::filesystem::remove("photo.PLK"); }, "photo.png", false,
                     MessageId::IDS_OTHERFILESSET, "photo.sha256"},
        OtherSetCase{"replaced_when_asked", [] {}, "photo.png", true, MessageId::IDS_FINISHED, "photo.PLK"},
        OtherSetCase{"the_same_source_again", [] {}, "photo.jpg", false, MessageId::IDS_FINISHED, ""},
        OtherSetCase{"nothing_tells_whose_pieces_they_are",
                     [] {
                         std::filesystem::remove("photo.PLK");
                         std::filesystem::remove("photo.sha256");
                     },
                     "photo.png", false, MessageId::IDS_FINISHED, ""},
        OtherSetCase{"an_info_file_without_a_count_tells_nothing",
                     [] {
                         std::filesystem::remove("photo.sha256");
                         // The name alone, with no second line for the count, does not make the
                         // division refuse.
                         WriteFile("photo.PLK", "photo.jpg");
                     },
                     "photo.png", false, MessageId::IDS_FINISHED, ""},
        OtherSetCase{"a_users_checksum_file_of_other_files",
                     [] {
                         std::filesystem::remove("photo.PLK");
                         // Shaped like a line of sha256sum output, but about notes.txt, so it ties
                         // the pieces to no other source.
                         WriteFile("photo.sha256", std::string(64, '0') + "  notes.txt\n");
                     },
                     "photo.png", false, MessageId::IDS_FINISHED, ""}),
    test::CaseLabel());

// The stream carries the bytes of photo.jpg under the name photo.png, so it is the given name and
// not the content that decides. The refusing round comes first, as it needs the old set intact.
TEST_F(OtherFilesSetTest, AStreamOfAnotherNameIsRefusedToo)
{
    WriteFile("photo.jpg", PatternBytes(3 * kPiece - 1, 1));
    ASSERT_EQ(DivideFile("photo.jpg", true, false), MessageId::IDS_FINISHED);
    const auto before = Snapshot();
    for (const bool replace : {false, true}) {
        // Opened anew in each round, so reading starts at the first byte; the request holds only
        // the descriptor, so this object must outlive the division.
        const platform::File input = platform::File::OpenForReading("photo.jpg");
        StreamDivisionRequest request;
        request.input = input.descriptor();
        request.sourceName = "photo.png";
        request.baseName = "photo";
        request.pieceSize = kPiece;
        request.durable = false;
        request.replaceOtherSet = replace;
        test::RecordingSinks sinks;
        FailureDetail detail;
        EXPECT_EQ(DivideStream(request, sinks.sinks(), &detail),
                  replace ? MessageId::IDS_FINISHED : MessageId::IDS_OTHERFILESSET);
        if (!replace) {
            EXPECT_EQ(detail.file, "photo.PLK");
            EXPECT_EQ(Snapshot(), before);
        }
    }
}

} // namespace
} // namespace pelk
