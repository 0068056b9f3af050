// Checking a set and writing its checksum file, stopped by a signal as pelk-cli's Ctrl+C stops them.

#include <csignal>

#include <gtest/gtest.h>

#include "engine/set/set_discovery.h"
#include "engine/verify/set_verification.h"
#include "platform/interruption.h"
#include "support/recording_sinks.h"
#include "support/temp_dir.h"

namespace pelk {
namespace {

class SetVerificationTest : public test::TempDirTest {
protected:
    // The base class sets up first, so the relative names written below are meant for its
    // temporary folder. The set is three 10-byte pieces plus an info file that names data.bin and
    // a count of 3.
    void SetUp() override
    {
        TempDirTest::SetUp();
        for (const char* piece : {"data.001", "data.002", "data.003"})
            test::WriteFile(piece, "0123456789");
        test::WriteFile("data.PLK", "data.bin\r\n3\r\n");
        // Must come before a test raises SIGINT, whose default action would end the whole test
        // program.
        platform::InstallInterruptHandlers();
    }
    void TearDown() override
    {
        // An interruption left pending would carry over into the next test in this process.
        platform::ClearInterruption();
        std::signal(SIGINT, SIG_DFL);
        TempDirTest::TearDown();
    }

    // Raises SIGINT when `text` is shown.
    void interruptAt(const std::string& text)
    {
        // The lambda keeps its own copy of `text` because it runs after this call returns.
        // std::raise returns only once the handler has run, so the interruption is already pending
        // when the status call ends.
        recorder.onStatus = [text](const std::string& shown) {
            if (shown == text)
                std::raise(SIGINT);
        };
    }

    test::RecordingSinks recorder;
};

TEST_F(SetVerificationTest, AnInterruptedCheckStopsAtTheNextPiece)
{
    interruptAt("data.001: size OK");
    EXPECT_EQ(VerifySet(MakeOutSet("data.PLK"), recorder.sinks().status), MessageId::IDS_INTERRUPTED);
    // Neither data.002 nor data.003 shows up, so the check ended after the first piece.
    EXPECT_EQ(recorder.statusTexts(), (std::vector<std::string>{"data.001: size OK", "interrupted"}));
}

TEST_F(SetVerificationTest, AnInterruptedChecksumFileLeavesTheOldOneAsItWas)
{
    test::WriteFile("data.sha256", "an older file\n");
    interruptAt("data.sha256");
    EXPECT_EQ(WriteSetChecksums(MakeOutSet("data.PLK"), recorder.sinks().status, true), MessageId::IDS_INTERRUPTED);
    EXPECT_EQ(test::ReadFile("data.sha256"), "an older file\n");
    EXPECT_EQ(recorder.lastStatus(), "interrupted");
}

} // namespace
} // namespace pelk
