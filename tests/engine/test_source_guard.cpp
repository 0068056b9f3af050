// Whether dividing a source would overwrite it with its own split set: any entry under a set name that is
// the source (its own name, a hard link, a bind mount), for small sets looked up name by name and for large
// ones from a listing of the folder.

#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/set/source_guard.h"
#include "platform/file_system.h"
#include "platform/folder.h"
#include "support/temp_dir.h"

namespace pelk {
namespace {

struct GuardCase {
    const char* name;
    const char* file;        // created in the current directory or below it
    const char* sourcePath;  // the path the division is given
    const char* baseName;
    std::int64_t pieceCount;
    bool makeBatch;
    bool overwrites;
};

class SourceGuardTest : public test::TempDirTest, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(SourceGuardTest, RefusesExactlyTheSourcesTheSetWouldReplace)
{
    const GuardCase& c = GetParam();
    ASSERT_EQ(::mkdir("sub", 0777), 0);
    test::WriteFile(c.file, "source");
    ASSERT_EQ(::symlink(c.file, "link"), 0);
    const std::optional<platform::FileInfo> source = platform::LookUp(c.sourcePath);
    ASSERT_TRUE(source);
    const platform::Folder folder = platform::Folder::Open(".");
    EXPECT_EQ(SplitSetWouldOverwrite(folder, *source, c.baseName, c.pieceCount, c.makeBatch), c.overwrites);
}

const GuardCase kGuardCases[] = {
    {"OwnFirstPiece", "x.001", "x.001", "x", 3, false, true},
    {"OwnLastPiece", "x.1000", "x.1000", "x", 1000, false, true},
    {"PieceBeyondTheCount", "x.1000", "x.1000", "x", 999, false, false},
    {"NotAPieceNumberWithMoreZeros", "x.0001", "x.0001", "x", 5, false, false},
    {"OwnInfoFile", "x.PLK", "x.PLK", "x", 2, false, true},
    {"OwnBatchFileWhenMade", "x.BAT", "x.BAT", "x", 2, true, true},
    {"OwnBatchFileNotMade", "x.BAT", "x.BAT", "x", 2, false, false},
    {"OtherCaseOnACaseSensitiveSystem", "x.plk", "x.plk", "x", 2, false, false},
    {"ThroughDotDot", "x.002", "sub/../x.002", "x", 2, false, true},
    {"ThroughASymbolicLink", "x.002", "link", "x", 2, false, true},
    {"SameNameInAnotherFolder", "sub/x.001", "sub/x.001", "x", 3, false, false},
    {"OrdinarySource", "report.doc", "report.doc", "report", 3, true, false},
    {"OwnPieceInALargeSet", "x.0700", "x.0700", "x", 5000, false, false},
    {"OwnPieceInALargeSetListed", "x.700", "x.700", "x", 5000, false, true},
    {"OtherCaseInALargeSet", "X.701", "X.701", "x", 5000, false, false},
};

INSTANTIATE_TEST_SUITE_P(SetNames, SourceGuardTest, ::testing::ValuesIn(kGuardCases),
                         [](const auto& param) { return std::string(param.param.name); });

using HardLinkGuardTest = test::TempDirTest;

// A second link puts the source under a name the canonical path does not show.
TEST_F(HardLinkGuardTest, FindsAHardLinkAmongThePieces)
{
    ASSERT_EQ(::mkdir("sub", 0777), 0);
    test::WriteFile("sub/x.doc", "source");
    ASSERT_EQ(::link("sub/x.doc", "x.007"), 0);
    const std::optional<platform::FileInfo> source = platform::LookUp("sub/x.doc");
    ASSERT_TRUE(source);
    const platform::Folder folder = platform::Folder::Open(".");
    for (std::int64_t count : {7, 700}) // looked up one by one, and listed
        EXPECT_TRUE(SplitSetWouldOverwrite(folder, *source, "x", count, false)) << count;
    EXPECT_FALSE(SplitSetWouldOverwrite(folder, *source, "x", 6, false));
}

// A bind mount shows the source under a set name without being a link of it at all.
TEST_F(HardLinkGuardTest, FindsABindMountAmongThePieces)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a bind mount needs root";
    test::WriteFile("data.bin", "source");
    test::WriteFile("data.002", "");
    if (std::system("mount --bind data.bin data.002 2>/dev/null") != 0)
        GTEST_SKIP() << "mount --bind is not allowed here";
    const std::optional<platform::FileInfo> source = platform::LookUp("data.bin");
    const platform::Folder folder = platform::Folder::Open(".");
    const bool small = SplitSetWouldOverwrite(folder, *source, "data", 3, false);
    const bool large = SplitSetWouldOverwrite(folder, *source, "data", 300, false);
    EXPECT_EQ(std::system("umount data.002"), 0);
    EXPECT_TRUE(small);
    EXPECT_TRUE(large);
}

} // namespace
} // namespace pelk
