// A division's descriptors under a low limit: every file the run holds at once stays within a quarter of
// the limit, the pieces past what it may hold open are made under names of their own in the staging
// folder, and they end as the others do (published with the source's times, or gone with a stopped run).

#include <csignal>
#include <filesystem>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "engine/divide/division.h"
#include "engine/set/split_set_files.h"
#include "platform/interruption.h"
#include "support/labelled_cases.h"
#include "support/recording_sinks.h"
#include "support/temp_dir.h"

namespace pelk {
namespace {

using test::PrintTo;

const test::Times kSourceTimes{1000000000, 1200000000};

std::size_t OpenDescriptors()
{
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator{}));
}

struct DescriptorCase {
    const char* label;
    rlim_t limit;
    std::uint64_t pieceSize;
    unsigned workers;
    bool durable;
    bool olderSet; // a set of the same name is there already, every piece to be replaced
};

class DivisionDescriptorsTest : public test::TempDirTest, public ::testing::WithParamInterface<DescriptorCase> {
protected:
    // Divides `content` into out/ under the case's limit; `raiseAt` names the piece whose status raises
    // SIGINT. The most descriptors open at any piece's status is in m_peak.
    MessageId divide(const std::string& content, const std::string& raiseAt = {})
    {
        test::WriteFile("source.bin", content);
        test::SetFileTimes("source.bin", kSourceTimes);
        test::RecordingSinks recorder;
        recorder.onStatus = [&](const std::string& text) {
            m_peak = std::max(m_peak, OpenDescriptors());
            if (!raiseAt.empty() && text == raiseAt)
                std::raise(SIGINT);
        };
        if (!raiseAt.empty())
            platform::InstallInterruptHandlers();
        DivisionRequest request;
        request.sourcePath = "source.bin";
        request.baseName = "source";
        request.pieceSize = GetParam().pieceSize;
        request.destination = "out";
        request.workers = GetParam().workers;
        request.durable = GetParam().durable;
        MessageId outcome{};
        {
            const test::DescriptorLimit limit(GetParam().limit);
            outcome = Divide(request, recorder.sinks());
        }
        platform::ClearInterruption();
        std::signal(SIGINT, SIG_DFL);
        return outcome;
    }

    static std::map<std::string, std::string> Entries()
    {
        std::map<std::string, std::string> entries;
        for (const auto& entry : std::filesystem::directory_iterator("out"))
            entries[entry.path().filename().string()] = test::ReadFile(entry.path().string());
        return entries;
    }

    std::size_t m_peak = 0;
};

// 3,000 pieces: some held open, the rest (most, under the lower limit) made under names of their own.
TEST_P(DivisionDescriptorsTest, StaysWithinAQuarterOfTheLimitAndPublishesEveryPiece)
{
    const std::size_t pieces = 3000;
    const std::string content = test::PatternBytes(pieces * GetParam().pieceSize, 7);
    std::filesystem::create_directory("out");
    if (GetParam().olderSet) {
        for (std::size_t n = 1; n <= pieces; ++n)
            test::WriteFile("out/" + MakePieceName("source", static_cast<std::int64_t>(n)), "older");
        test::WriteFile("out/source.PLK", "older");
    }
    const std::size_t before = OpenDescriptors();
    ASSERT_EQ(divide(content), MessageId::IDS_FINISHED);
    EXPECT_LE(m_peak - before, GetParam().limit / 4);

    const std::vector<std::size_t> checked = {1, 999, 1000, pieces};
    for (const std::size_t n : checked) { // before any read moves the access time
        const std::string name = MakePieceName("source", static_cast<std::int64_t>(n));
        EXPECT_EQ(test::FileTimesOf("out/" + name), kSourceTimes) << name;
    }
    const std::map<std::string, std::string> entries = Entries();
    EXPECT_EQ(entries.size(), pieces + 1); // and the info file
    for (const std::size_t n : checked) {
        const std::string name = MakePieceName("source", static_cast<std::int64_t>(n));
        const auto piece = entries.find(name);
        ASSERT_NE(piece, entries.end()) << name;
        EXPECT_EQ(piece->second, content.substr((n - 1) * GetParam().pieceSize, GetParam().pieceSize)) << name;
    }
}

// Stopped at a piece past the held ones: the folder holds what it held, and no staging folder is left.
TEST_P(DivisionDescriptorsTest, InterruptedPastTheHeldPiecesLeavesTheFolderAsItWas)
{
    std::filesystem::create_directory("out");
    test::WriteFile("out/kept.txt", "kept");
    const std::string content = test::PatternBytes(3000 * GetParam().pieceSize, 9);
    EXPECT_EQ(divide(content, "source.2900"), MessageId::IDS_INTERRUPTED);
    EXPECT_EQ(Entries(), (std::map<std::string, std::string>{{"kept.txt", "kept"}}));
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, DivisionDescriptorsTest,
    ::testing::Values(DescriptorCase{"bytes_on_one_thread_some_held", 1024, 1, 1, true, false},
                      DescriptorCase{"bytes_on_four_writers_some_held", 1024, 1, 4, true, false},
                      DescriptorCase{"kilobytes_on_four_writers_none_held", 256, 1000, 4, false, false},
                      DescriptorCase{"over_an_older_set_on_four_writers", 1024, 10, 4, true, true},
                      DescriptorCase{"over_an_older_set_on_one_thread", 256, 10, 1, false, true}),
    test::CaseLabel());

} // namespace
} // namespace pelk
