// A command's run on its own thread, as any front end drives it: started, reported, stopped, waited for.

#include <condition_variable>
#include <mutex>

#include <gtest/gtest.h>

#include "engine/set/split_path.h"
#include "memory_store.h"
#include "model/background_run.h"
#include "model/division_form.h"
#include "model/run_report.h"
#include "platform/interruption.h"
#include "support/recording_sinks.h"
#include "support/temp_dir.h"

namespace pelk::model {
namespace {

class BackgroundRunTest : public test::TempDirTest {
protected:
    void TearDown() override
    {
        platform::ClearInterruption();
        test::TempDirTest::TearDown();
    }

    // A division of a ten-piece source into the current directory.
    RunJob divisionJob()
    {
        test::WriteFile(path("report.doc"), test::PatternBytes(10 * 1000));
        m_store.writeInt(settings::kSize, DivisionForm::kUserSizeIndex);
        m_store.writeUInt(settings::kUserSize, 1000);
        DivisionForm form(m_store);
        form.initialUpdate();
        form.setSourcePath(path("report.doc"));
        return form.executeJob();
    }

    test::MemoryStore m_store;
};

TEST_F(BackgroundRunTest, ReportsAndEndsOnItsOwnThread)
{
    RunReport report;
    std::mutex mutex;
    std::condition_variable endedSignal;
    bool ended = false;
    BackgroundRun run(divisionJob(), report.sinks(), [&] {
        const std::lock_guard lock(mutex);
        ended = true;
        endedSignal.notify_all();
    });
    {
        std::unique_lock lock(mutex);
        endedSignal.wait(lock, [&] { return ended; });
    }
    EXPECT_EQ(run.wait(), MessageId::IDS_FINISHED);
    EXPECT_EQ(test::FileSize(path("report.010")), 1000);

    std::string lastStatus;
    report.takeUpTo(UINT64_MAX, [&](const RunReport::Entry& entry) {
        if (entry.display == RunReport::Display::Status)
            lastStatus = entry.text;
    });
    EXPECT_EQ(lastStatus, FormatStatusMessage(MessageId::IDS_FINISHED, {}));
}

// Stopped while it writes, the run ends as interrupted and leaves the folder as it was.
TEST_F(BackgroundRunTest, StoppedRunLeavesNothing)
{
    test::RecordingSinks sinks;
    std::mutex mutex;
    std::condition_variable changed;
    bool writing = false;
    bool stopped = false;
    // The run waits at its first piece's name until the stop has been asked for.
    sinks.onStatus = [&](const std::string& text) {
        if (text.find("report.001") == std::string::npos)
            return;
        std::unique_lock lock(mutex);
        writing = true;
        changed.notify_all();
        changed.wait(lock, [&] { return stopped; });
    };
    BackgroundRun run(divisionJob(), sinks.sinks(), {});
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return writing; });
    }
    run.stop();
    {
        const std::lock_guard lock(mutex);
        stopped = true;
        changed.notify_all();
    }
    EXPECT_EQ(run.wait(), MessageId::IDS_INTERRUPTED);
    for (const char* name : {"report.001", "report.010", "report.PLK"})
        EXPECT_FALSE(test::Exists(path(name))) << name;
}

} // namespace
} // namespace pelk::model
