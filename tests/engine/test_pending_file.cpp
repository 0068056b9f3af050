// Files written under a temporary entry and named only when complete, both ways: without a name
// (O_TMPFILE) and under a hidden name, as on file systems that have no unnamed files.

#include <algorithm>
#include <filesystem>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/folder.h"
#include "platform/pending_file.h"
#include "support/temp_dir.h"

namespace pelk::platform {
namespace {

using test::Exists;
using test::ReadFile;
using test::WriteFile;

// Runs each test once for either way of making a pending file, with the fixture forcing the way
// through a static switch. A test writes its bytes through written(), publishes or drops the file,
// then compares the sorted folder listing with the names it expects, so a stray hidden entry fails
// it just as a wrong name does. The switch has to be set before the first file is created and put
// back afterwards, because it outlives the test.
class PendingFileTest : public test::TempDirTest, public ::testing::WithParamInterface<PendingFile::Way> {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        PendingFile::SetUnnamedAllowed(GetParam() == PendingFile::Way::Unnamed);
        // Opened after the base set-up, since "." is resolved against the current directory at
        // this moment.
        folder = Folder::Open(".");
    }
    void TearDown() override
    {
        // Put back for both parameters: later tests in the same process would otherwise inherit
        // the hidden-name setting.
        PendingFile::SetUnnamedAllowed(true);
        TempDirTest::TearDown();
    }

    PendingFile written(std::string_view content, mode_t permissions = 0644)
    {
        PendingFile file = PendingFile::Create(folder, permissions);
        // EXPECT rather than ASSERT: a fatal gtest assertion returns void, which a function
        // returning a file cannot do.
        EXPECT_TRUE(file.isOpen());
        // A fallback to the other way fails here instead of quietly testing one way twice.
        EXPECT_EQ(file.way(), GetParam());
        EXPECT_EQ(file.file().writeFully(content.data(), content.size()).bytes, content.size());
        return file;
    }

    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator("."))
            names.push_back(entry.path().filename().string());
        // Directory iteration has no defined order, and the tests compare whole lists.
        std::sort(names.begin(), names.end());
        return names;
    }

    Folder folder;
};

TEST_P(PendingFileTest, HasNoFinalNameUntilPublishedAndLeavesNothingWhenDiscarded)
{
    {
        PendingFile file = written("partial");
        EXPECT_EQ(entries().size(), GetParam() == PendingFile::Way::HiddenName ? 1u : 0u);
        for (const std::string& name : entries())
            EXPECT_EQ(name[0], '.') << name;
    }
    // The file went out of scope unpublished, so its destructor had to remove the hidden entry.
    EXPECT_TRUE(entries().empty());

    PendingFile file = written("whole");
    ASSERT_EQ(file.publishReplacing("out"), PendingFile::Publication::Published);
    file.discard(); // a published file stays
    EXPECT_EQ(entries(), std::vector<std::string>{"out"});
    EXPECT_EQ(ReadFile("out"), "whole");
}

TEST_P(PendingFileTest, ReplacingPublicationReplacesTheEntryNeverWhatItLeadsTo)
{
    WriteFile("victim", "keep me");
    ASSERT_EQ(::symlink("victim", "through-link"), 0);
    ASSERT_EQ(::link("victim", "hard-link"), 0);
    // Each name doubles as the content. Writing through either link would change "victim", so its
    // untouched bytes show that the entry itself was swapped.
    for (const char* name : {"through-link", "hard-link"}) {
        PendingFile file = written(name);
        ASSERT_EQ(file.publishReplacing(name), PendingFile::Publication::Published) << name;
        EXPECT_TRUE(test::IsRegularFile(name));
        EXPECT_EQ(ReadFile(name), name);
    }
    EXPECT_EQ(ReadFile("victim"), "keep me");
    EXPECT_EQ(entries(), (std::vector<std::string>{"hard-link", "through-link", "victim"}));
}

TEST_P(PendingFileTest, PublicationWithoutReplacingLeavesAnExistingEntryAlone)
{
    WriteFile("target", "was here first");
    // A check that follows links would find nothing here and call the name free, yet the entry
    // still occupies it.
    ASSERT_EQ(::symlink("nowhere", "dangling"), 0);
    for (const char* name : {"target", "dangling"}) {
        PendingFile file = written("new");
        EXPECT_EQ(file.publishWithoutReplacing(name), PendingFile::Publication::NameTaken) << name;
    }
    EXPECT_EQ(ReadFile("target"), "was here first");
    EXPECT_EQ(entries(), (std::vector<std::string>{"dangling", "target"}));

    PendingFile file = written("new");
    ASSERT_EQ(file.publishWithoutReplacing("fresh"), PendingFile::Publication::Published);
    EXPECT_EQ(ReadFile("fresh"), "new");
}

TEST_P(PendingFileTest, TakesThePermissionBitsItIsGivenUnderTheUmask)
{
    // The umask belongs to the process, so it is fixed for the arithmetic and restored below: 0600
    // stays 0600, while 0666 without 022 becomes 0644.
    const mode_t previous = ::umask(022);
    PendingFile file = written("secret", 0600);
    ASSERT_EQ(file.publishReplacing("private"), PendingFile::Publication::Published);
    PendingFile other = written("open", 0666);
    ASSERT_EQ(other.publishReplacing("shared"), PendingFile::Publication::Published);
    ::umask(previous);
    struct stat st {};
    ASSERT_EQ(::stat("private", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    ASSERT_EQ(::stat("shared", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_P(PendingFileTest, PublicationOverADirectoryFails)
{
    ASSERT_EQ(::mkdir("folder", 0755), 0);
    PendingFile file = written("x");
    EXPECT_EQ(file.publishReplacing("folder"), PendingFile::Publication::Failed);
    // The refused file lives until the end of the test, so its hidden entry must go before the
    // listing.
    file.discard();
    EXPECT_EQ(entries(), std::vector<std::string>{"folder"});
}

// A run killed while its file was pending leaves it under a hidden name; one named after the file it would
// become is replaced by the next run that writes that name, so leftovers do not pile up.
TEST_P(PendingFileTest, AHiddenNameAfterTheFinalNameReplacesAKilledRunsLeftover)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PendingFile left = PendingFile::Create(folder, 0644, PendingFile::Access::WriteOnly, "x.bin");
        left.file().writeFully("old", 3);
        ::_exit(left.isOpen() ? 0 : 1); // no destructor runs, as after SIGKILL
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Zero means a normal exit with code 0; a child killed by a signal or unable to open its file
    // gives another value.
    ASSERT_EQ(status, 0);
    const std::size_t left = entries().size(); // one hidden file on the hidden-name way, none unnamed
    EXPECT_EQ(left, GetParam() == PendingFile::Way::HiddenName ? 1u : 0u);

    // The same final name as in the child, so on the hidden-name way this creation meets the
    // leftover.
    PendingFile next = PendingFile::Create(folder, 0644, PendingFile::Access::WriteOnly, "x.bin");
    ASSERT_TRUE(next.isOpen());
    next.file().writeFully("new", 3);
    EXPECT_EQ(next.publishWithoutReplacing("x.bin"), PendingFile::Publication::Published);
    next.discard();
    EXPECT_EQ(entries(), std::vector<std::string>{"x.bin"});
    EXPECT_EQ(ReadFile("x.bin"), "new");
}

INSTANTIATE_TEST_SUITE_P(BothWays, PendingFileTest,
                         ::testing::Values(PendingFile::Way::Unnamed, PendingFile::Way::HiddenName),
                         [](const auto& row) {
                             // Gtest accepts only letters, digits and underscores in these
                             // suffixes.
                             return std::string(row.param == PendingFile::Way::Unnamed ? "Unnamed" : "HiddenName");
                         });

} // namespace
} // namespace pelk::platform
