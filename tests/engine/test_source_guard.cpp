// Whether dividing a source would overwrite it with its own split set, for sources with one link (decided
// from the source's canonical name) and with several (decided by looking every name up).

#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/source_guard.h"
#include "platform/file_system.h"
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
    ASSERT_EQ(source->linkCount, 1u);
    EXPECT_EQ(SplitSetWouldOverwrite(*source, c.sourcePath, c.baseName, c.pieceCount, c.makeBatch), c.overwrites);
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
};

INSTANTIATE_TEST_SUITE_P(OneLink, SourceGuardTest, ::testing::ValuesIn(kGuardCases),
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
    EXPECT_TRUE(SplitSetWouldOverwrite(*source, "sub/x.doc", "x", 7, false));
    EXPECT_FALSE(SplitSetWouldOverwrite(*source, "sub/x.doc", "x", 6, false));
}

} // namespace
} // namespace pelk
