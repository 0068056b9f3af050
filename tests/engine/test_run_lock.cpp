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
        mode_t fileMode;
    };
    const Case cases[] = {{0700, 0600}, {0755, 0600}, {0775, 0660}, {01777, 0666}};
    for (const Case& c : cases) {
        ASSERT_EQ(::mkdir("f", 0700), 0);
        ASSERT_EQ(::chmod("f", c.folderMode), 0);
        {
            const Folder inner = Folder::Open("f");
            const RunLock lock = RunLock::Acquire(inner, "a");
            ASSERT_EQ(lock.state(), State::Held);
            struct stat st {};
            ASSERT_EQ(::stat((std::string("f/") + RunLock::FileName()).c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, c.fileMode) << std::oct << c.folderMode;
        }
        ASSERT_EQ(::rmdir("f"), 0);
    }
}

TEST_F(RunLockTest, SomethingElseUnderTheLockFilesNameIsBusy)
{
    ASSERT_EQ(::mkdir(RunLock::FileName(), 0755), 0);
    EXPECT_EQ(RunLock::Acquire(folder, "a").state(), State::Busy);
}

} // namespace
} // namespace pelk::platform
