// The run lock between runs of one process (each lock is its own open file description, as another
// process's would be): who excludes whom, what the lock file's permission bits let others do, and that the
// file goes with its last holder.

#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/folder.h"
#include "platform/run_lock.h"
#include "support/temp_dir.h"

namespace pelk::platform {
namespace {

using State = RunLock::State;
using Mode = RunLock::Mode;

class RunLockTest : public test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        folder = Folder::Open(".");
        ASSERT_TRUE(folder.isOpen());
    }
    Folder folder;
};

TEST_F(RunLockTest, WritersExcludeEveryoneAndChecksShareWithChecksOnly)
{
    struct Case {
        const char* label;
        Mode first;
        const char* firstKey;
        Mode second;
        const char* secondKey;
        State expected;
    };
    const Case cases[] = {
        {"two writers of one set", Mode::Exclusive, "report", Mode::Exclusive, "report", State::Busy},
        {"a check beside a writer", Mode::Exclusive, "report", Mode::Shared, "report", State::Busy},
        {"a writer beside a check", Mode::Shared, "report", Mode::Exclusive, "report", State::Busy},
        {"two checks", Mode::Shared, "report", Mode::Shared, "report", State::Held},
        {"writers of two sets", Mode::Exclusive, "report", Mode::Exclusive, "other", State::Held},
        {"letter case where the file system counts it", Mode::Exclusive, "report", Mode::Exclusive, "REPORT",
         State::Held},
    };
    for (const Case& c : cases) {
        const RunLock first = RunLock::Acquire(folder, c.firstKey, c.first);
        ASSERT_EQ(first.state(), State::Held) << c.label;
        EXPECT_EQ(RunLock::Acquire(folder, c.secondKey, c.second).state(), c.expected) << c.label;
    }
}

TEST_F(RunLockTest, TheLockFileGoesWithItsLastHolderAndALeftoverIsTakenOver)
{
    {
        const RunLock first = RunLock::Acquire(folder, "a");
        {
            const RunLock second = RunLock::Acquire(folder, "b");
            ASSERT_EQ(second.state(), State::Held);
        }
        EXPECT_TRUE(test::Exists(RunLock::FileName())); // "a" still holds its byte
    }
    EXPECT_FALSE(test::Exists(RunLock::FileName()));

    test::WriteFile(RunLock::FileName(), ""); // what a killed run leaves
    {
        const RunLock taken = RunLock::Acquire(folder, "a");
        EXPECT_EQ(taken.state(), State::Held);
    }
    EXPECT_FALSE(test::Exists(RunLock::FileName()));
}

// Only who may write the folder may open the lock file: a reader of the folder could otherwise hold a byte.
TEST_F(RunLockTest, TheLockFileGivesReadAndWriteToTheFoldersWritersOnly)
{
    struct Case {
        mode_t folderMode;
        std::string fileName;
        mode_t fileMode;
    };
    // Where the sticky bit keeps others from removing this user's files, nobody else needs the lock.
    const Case cases[] = {{0700, RunLock::FileName(), 0600},
                          {0755, RunLock::FileName(), 0600},
                          {0775, RunLock::FileName(), 0660},
                          {0777, RunLock::FileName(), 0666},
                          {01777, RunLock::PersonalFileName(), 0600},
                          {01775, RunLock::PersonalFileName(), 0600}};
    for (const Case& c : cases) {
        ASSERT_EQ(::mkdir("f", 0700), 0);
        ASSERT_EQ(::chmod("f", c.folderMode), 0);
        {
            const Folder inner = Folder::Open("f");
            const RunLock lock = RunLock::Acquire(inner, "a");
            ASSERT_EQ(lock.state(), State::Held);
            struct stat st {};
            ASSERT_EQ(::stat(("f/" + c.fileName).c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, c.fileMode) << std::oct << c.folderMode;
        }
        ASSERT_EQ(::rmdir("f"), 0);
    }
}

// What is not a lock file is never waited on nor written through: the run is told what it is and whose.
TEST_F(RunLockTest, SomethingElseUnderTheLockFilesNameIsAnObstacleNamedWithItsOwner)
{
    const std::string name = RunLock::FileName();
    struct Case {
        const char* label;
        int (*make)(const char* name);
    };
    const Case cases[] = {
        {"folder", [](const char* n) { return ::mkdir(n, 0700); }},
        {"FIFO", [](const char* n) { return ::mkfifo(n, 0600); }},
        {"symbolic link to a file", [](const char* n) { return ::symlink("target", n); }},
        {"dangling symbolic link", [](const char* n) { return ::symlink("nowhere", n); }},
    };
    test::WriteFile("target", "");
    for (const Case& c : cases) {
        ASSERT_EQ(c.make(name.c_str()), 0) << c.label;
        const RunLock lock = RunLock::Acquire(folder, "a");
        EXPECT_EQ(lock.state(), State::Obstructed) << c.label;
        const std::string& path = lock.obstacle().path;
        EXPECT_EQ(path.substr(path.size() - name.size() - 1), "/" + name) << c.label;
        EXPECT_FALSE(lock.obstacle().owner.empty()) << c.label;
        EXPECT_EQ(test::ReadFile("target"), "") << c.label;
        ASSERT_EQ(::remove(name.c_str()), 0) << c.label;
    }
}

} // namespace
} // namespace pelk::platform
