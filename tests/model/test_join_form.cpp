// The recombination form's rules without widgets: what naming a file does to the fields, and the join the
// execute button makes, on real info files and pieces.

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/divide/division.h"
#include "engine/messages/status_messages.h"
#include "model/join_form.h"
#include "support/recording_sinks.h"
#include "support/temp_dir.h"

namespace pelk::model {
namespace {

class JoinFormTest : public test::TempDirTest {
protected:
    // The form after it read report.PLK (report.doc, 3 pieces).
    JoinForm formAfterARead()
    {
        test::WriteFile(path("report.PLK"), "report.doc\r\n3\r\n");
        JoinForm form;
        form.setInfoPath(path("report.PLK"));
        return form;
    }
};

TEST_F(JoinFormTest, NamingAFileFillsOrEmptiesTheFields)
{
    test::WriteFile(path("photo.Plk"), "photo.jpg\r\n5\r\n");
    test::WriteFile(path("short.plk"), "short.bin\r\n");
    test::WriteFile(path("report.txt"), "report.doc\r\n9\r\n");
    struct Case {
        const char* label;
        std::string path;
        bool emptied;
        std::string infoPath;
        std::string targetName;
        std::int32_t pieceCount;
    };
    const Case cases[] = {
        {"another info file, any case", path("photo.Plk"), false, path("photo.Plk"), "photo.jpg", 5},
        {"no line 2", path("short.plk"), false, path("short.plk"), "short.bin", 0},
        // The wrong extension empties both texts; the count stays.
        {"not an info file", path("report.txt"), true, "", "", 3},
        {"no extension", path("README"), true, "", "", 3},
        {"nothing", "", false, "", "", 3},
        // An info file that cannot be opened keeps what was read before, and the path.
        {"missing info file", path("gone.PLK"), false, path("gone.PLK"), "report.doc", 3},
    };
    for (const Case& c : cases) {
        JoinForm form = formAfterARead();
        EXPECT_EQ(form.setInfoPath(c.path), c.emptied) << c.label;
        EXPECT_EQ(form.infoPath(), c.infoPath) << c.label;
        EXPECT_EQ(form.targetName(), c.targetName) << c.label;
        EXPECT_EQ(form.pieceCount(), c.pieceCount) << c.label;
    }
}

// A .PLK that is no info file gives its first line as the target name; the field shows it as the status line
// shows names, while the join still uses the bytes as read.
TEST_F(JoinFormTest, TheTargetNameIsShownEscaped)
{
    struct Case {
        const char* label;
        std::string firstLine;
        std::string shown;
    };
    const Case cases[] = {
        {"a plain name", "report.doc", "report.doc"},
        {"Japanese kept", "\xe5\xa0\xb1\xe5\x91\x8a.doc", "\xe5\xa0\xb1\xe5\x91\x8a.doc"},
        {"a terminal's escape sequence", "x\x1b]0;owned\a", "x\\033]0;owned\\a"},
        {"a tab", "a\tb", "a\\tb"},
        {"bytes of no text", std::string("\x7f""ELF\x02\x01\x01\xff", 8), "\\177ELF\\002\\001\\001\\377"},
    };
    for (const Case& c : cases) {
        test::WriteFile(path("odd.PLK"), c.firstLine + "\r\n1\r\n");
        JoinForm form;
        form.setInfoPath(path("odd.PLK"));
        EXPECT_EQ(form.targetName(), c.firstLine) << c.label;
        EXPECT_EQ(form.shownTargetName(), c.shown) << c.label;
    }
}

TEST(JoinForm, PiecesAreLookedUpBesideTheInfoFile)
{
    struct Case {
        const char* infoPath;
        const char* folder;
    };
    const Case cases[] = {
        {"/media/sets/f20.PLK", "/media/sets/"},
        {"sets/f20.PLK", "sets/"},
        {"f20.PLK", "."},
        {"/f20.PLK", "/"},
    };
    for (const Case& c : cases) {
        JoinForm form;
        form.setInfoPath(c.infoPath);
        const RecombinationRequest request = form.request();
        EXPECT_EQ(form.piecesFolder(), c.folder) << c.infoPath;
        EXPECT_EQ(request.piecesFolder, c.folder) << c.infoPath;
        EXPECT_EQ(request.destination, c.folder) << c.infoPath;
        EXPECT_EQ(request.infoPath, c.infoPath);
    }
}

// The current directory is one folder, the set lies in another: the join finds the pieces beside the info
// file and writes the joined file there; a missing piece's message names that folder.
TEST_F(JoinFormTest, JoinsASetInAnotherFolder)
{
    ASSERT_TRUE(std::filesystem::create_directory(path("sets")));
    test::WriteFile(path("sets/report.PLK"), "report.doc\r\n2\r\n");
    test::WriteFile(path("sets/report.001"), "abc");
    std::filesystem::current_path("/");

    JoinForm form;
    form.setInfoPath(path("sets/report.PLK"));
    test::RecordingSinks missing;
    EXPECT_EQ(form.executeJob()(missing.sinks()), MessageId::IDS_MISSINGPIECE);
    EXPECT_EQ(missing.lastStatus(), FormatStatusMessage(MessageId::IDS_MISSINGPIECE, path("sets/report.002")));

    test::WriteFile(path("sets/report.002"), "de");
    test::RecordingSinks joined;
    EXPECT_EQ(form.executeJob()(joined.sinks()), MessageId::IDS_FINISHED) << joined.lastStatus();
    EXPECT_EQ(test::ReadFile(path("sets/report.doc")), "abcde");
}

// Another tool's set, named by its first piece from another folder: kept in the field, named after the
// pieces, joined beside them; a piece that is not the first, or a set with a gap, says so when executed.
TEST_F(JoinFormTest, OtherToolsSetsAreNamedByTheirFirstPiece)
{
    ASSERT_TRUE(std::filesystem::create_directory(path("sets")));
    for (const char* name : {"sets/x.001", "sets/x.002", "sets/y.000", "sets/y.001", "sets/movie.mkv.001",
                             "sets/gap.001", "sets/gap.003"})
        test::WriteFile(path(name), "ab");
    test::WriteFile(path("sets/x.003"), "c");
    test::WriteFile(path("sets/movie.mkv.002"), "c");
    test::WriteFile(path("sets/y.002"), "c");
    struct Case {
        const char* named;
        std::string targetName;
        std::int32_t pieceCount;
        MessageId ends;
        std::string insert; // of the message it ends with
        const char* joined; // the file written beside the pieces, for a join that finished
    };
    const Case cases[] = {
        {"sets/x.001", "x", 3, MessageId::IDS_FINISHED, "", "sets/x"},
        {"sets/y.000", "y", 3, MessageId::IDS_FINISHED, "", "sets/y"},
        {"sets/movie.mkv.001", "movie.mkv", 2, MessageId::IDS_FINISHED, "", "sets/movie.mkv"},
        {"sets/x.002", "", 0, MessageId::IDS_NOTFIRSTPIECE, "x.001", nullptr},
        {"sets/gap.001", "", 0, MessageId::IDS_MISSINGPIECE, path("sets/gap.002"), nullptr},
    };
    std::filesystem::current_path("/");
    for (const Case& c : cases) {
        JoinForm form;
        EXPECT_FALSE(form.setInfoPath(path(c.named))) << c.named;
        EXPECT_EQ(form.infoPath(), path(c.named)) << c.named;
        EXPECT_EQ(form.targetName(), c.targetName) << c.named;
        EXPECT_EQ(form.pieceCount(), c.pieceCount) << c.named;
        test::RecordingSinks sinks;
        EXPECT_EQ(form.executeJob()(sinks.sinks()), c.ends) << c.named;
        EXPECT_EQ(sinks.lastStatus(), FormatStatusMessage(c.ends, c.insert)) << c.named;
        if (c.joined != nullptr) {
            EXPECT_EQ(test::ReadFile(path(c.joined)), c.pieceCount == 3 ? "ababc" : "abc") << c.named;
        }
    }
}

// A set made with a checksum file and recovery files: a verify finds a damaged piece and keeps a line per
// piece; a repair rebuilds it; the next verify finds the set whole. A set that cannot be made out says why.
TEST_F(JoinFormTest, VerifyAndRepairTheNamedSet)
{
    test::WriteFile(path("data.bin"), std::string(5000, 'd') + std::string(4000, 'e'));
    DivisionRequest division;
    division.sourcePath = path("data.bin");
    division.baseName = "data";
    division.pieceSize = 3000;
    division.destination = path(".");
    division.checksum = true;
    division.recovery.pieces = 1;
    test::RecordingSinks divided;
    ASSERT_EQ(Divide(division, divided.sinks()), MessageId::IDS_FINISHED);
    std::string piece = test::ReadFile(path("data.002"));
    piece[17] ^= 1;
    test::WriteFile(path("data.002"), piece);

    JoinForm form;
    form.setInfoPath(path("data.PLK"));
    test::RecordingSinks damaged;
    EXPECT_EQ(form.verifyJob()(damaged.sinks()), MessageId::IDS_SETDAMAGED);
    EXPECT_EQ(damaged.lastStatus(), FormatStatusMessage(MessageId::IDS_SETDAMAGED, {}));
    const std::vector<std::string> lines = form.runLines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines.front(), "data.001: checksum OK");
    EXPECT_NE(lines[1].find("data.002"), std::string::npos);
    EXPECT_NE(lines[1], "data.002: checksum OK");
    EXPECT_EQ(lines.back(), damaged.lastStatus());

    test::RecordingSinks repaired;
    EXPECT_EQ(form.repairJob()(repaired.sinks()), MessageId::IDS_FINISHED);
    test::RecordingSinks whole;
    EXPECT_EQ(form.verifyJob()(whole.sinks()), MessageId::IDS_SETWHOLE);
    EXPECT_EQ(form.runLines().back(), FormatStatusMessage(MessageId::IDS_SETWHOLE, {}));

    form.setInfoPath(path("gone.PLK"));
    test::RecordingSinks missing;
    EXPECT_EQ(form.verifyJob()(missing.sinks()), MessageId::IDS_NOFILE);
    EXPECT_EQ(form.runLines(), std::vector<std::string>{missing.lastStatus()});
    form.setInfoPath("");
    EXPECT_EQ(form.repairJob()(missing.sinks()), MessageId::IDS_NOFILENAME);
}

// Recovery files par2 made over the whole set, its info file too: where the info file is damaged, the join
// reads the one they rebuild and leaves the damaged one as it lies; a repair writes it back.
TEST_F(JoinFormTest, AJoinReadsTheInfoFileTheRecoveryFilesRebuild)
{
    if (std::system("command -v par2 > /dev/null") != 0)
        GTEST_SKIP() << "par2 is not installed";
    const std::string content = std::string(5000, 'd') + std::string(4000, 'e');
    test::WriteFile(path("data.bin"), content);
    DivisionRequest division;
    division.sourcePath = path("data.bin");
    division.baseName = "data";
    division.pieceSize = 3000;
    division.destination = path(".");
    test::RecordingSinks divided;
    ASSERT_EQ(Divide(division, divided.sinks()), MessageId::IDS_FINISHED);
    std::filesystem::remove(path("data.bin"));
    const std::string create = "cd '" + path(".") + "' && par2 create -q -q -s1000 -r50 data.par2 data.00? data.PLK";
    ASSERT_EQ(std::system(create.c_str()), 0);
    const std::string info = test::ReadFile(path("data.PLK"));
    test::WriteFile(path("data.PLK"), "junk\r\n0\r\n");

    JoinForm form;
    form.setInfoPath(path("data.PLK"));
    EXPECT_EQ(form.targetName(), "junk");
    test::RecordingSinks joined;
    EXPECT_EQ(form.executeJob()(joined.sinks()), MessageId::IDS_FINISHED) << joined.lastStatus();
    EXPECT_TRUE(test::ReadFile(path("data.bin")) == content) << "joined under the name the rebuilt info file gives";
    EXPECT_EQ(test::ReadFile(path("data.PLK")), "junk\r\n0\r\n");

    test::RecordingSinks repaired;
    EXPECT_EQ(form.repairJob()(repaired.sinks()), MessageId::IDS_FINISHED);
    EXPECT_EQ(test::ReadFile(path("data.PLK")), info);
}

// The message names the folder as a path from the root, so that it says where even for a set named
// relative to the current directory; a folder given with ".." is named as given.
TEST_F(JoinFormTest, AMissingPieceNamesTheFolderFromTheRoot)
{
    ASSERT_TRUE(std::filesystem::create_directory(path("sets")));
    test::WriteFile(path("report.PLK"), "report.doc\r\n1\r\n");
    test::WriteFile(path("sets/report.PLK"), "report.doc\r\n1\r\n");
    struct Case {
        std::string infoPath;
        std::string missing;
    };
    const Case cases[] = {
        {"report.PLK", path("report.001")},
        {"./report.PLK", path("report.001")},
        {"sets/report.PLK", path("sets/report.001")},
        {path("sets/../report.PLK"), path("sets/../report.001")},
    };
    for (const Case& c : cases) {
        JoinForm form;
        form.setInfoPath(c.infoPath);
        test::RecordingSinks sinks;
        EXPECT_EQ(form.executeJob()(sinks.sinks()), MessageId::IDS_MISSINGPIECE) << c.infoPath;
        EXPECT_EQ(sinks.lastStatus(), FormatStatusMessage(MessageId::IDS_MISSINGPIECE, c.missing)) << c.infoPath;
    }
}

} // namespace
} // namespace pelk::model
