// The publication step of a set: all of it, or the folder as it was.

#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "engine/publish/file_system_flusher.h"
#include "engine/write/piece_writer.h"
#include "engine/publish/set_publisher.h"
#include "engine/write/staging_folder.h"
#include "platform/pending_file.h"
#include "support/labelled_cases.h"
#include "support/temp_dir.h"

namespace pelk {
namespace {

using test::PrintTo;
using test::ReadFile;
using test::WriteFile;

std::map<std::string, std::string> Snapshot()
{
    std::map<std::string, std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        entries[entry.path().filename().string()] = ReadFile(entry.path().filename().string());
    return entries;
}

struct PublisherCase {
    const char* label;
    bool unnamedFiles; // O_TMPFILE, or the hidden-name way of file systems without it
    bool durable;
    bool closedUnderNames = false; // every other piece made under its staged name and closed, as writers
                                   // make the pieces past those held open
};

class SetPublisherTest : public test::TempDirTest, public ::testing::WithParamInterface<PublisherCase> {
protected:
    void SetUp() override
    {
        test::TempDirTest::SetUp();
        platform::PendingFile::SetUnnamedAllowed(GetParam().unnamedFiles);
        m_folder = platform::Folder::Open(".");
    }
    void TearDown() override
    {
        platform::PendingFile::SetUnnamedAllowed(true);
        test::TempDirTest::TearDown();
    }

    // Hands over a new file for each name, the last one last, and publishes with `removals`.
    Publication publish(const StagingFolder& staging, const std::vector<std::string>& names,
                        const std::vector<std::string>& removals, const std::string& keep = {})
    {
        const std::optional<platform::FileInfo> kept = keep.empty() ? std::nullopt : m_folder.entry(keep);
        SetPublisher publisher(
            m_folder, staging, GetParam().durable,
            [&](const platform::FileInfo& entry) { return !kept || !entry.isSameFileAs(*kept); }, names.size(), "a");
        for (std::size_t i = 0; i < names.size(); ++i) {
            const std::string& name = names[i];
            const std::string digits = name.substr(2);
            const bool named = GetParam().closedUnderNames && i % 2 == 0 &&
                               digits.find_first_not_of("0123456789") == std::string::npos;
            const std::int64_t n = named ? std::stoll(digits) : 0;
            platform::PendingFile file = named ? platform::PendingFile::CreateNamed(staging.folder(),
                                                                                    PieceWriter::StagedName(n), 0644)
                                               : platform::PendingFile::Create(staging.folder(), 0644);
            EXPECT_TRUE(file.isOpen());
            const std::string text = "new " + name;
            EXPECT_EQ(file.file().writeFully(text.data(), text.size()).bytes, text.size());
            const bool taken = m_folder.entry(name).has_value();
            if (named) {
                EXPECT_TRUE(file.file().close());
                EXPECT_TRUE(publisher.addPiece(std::move(file), n, text.size(), taken).done());
            } else {
                EXPECT_TRUE(publisher.add(std::move(file), name, text.size(), taken).done());
            }
        }
        return publisher.publish(removals);
    }

    platform::Folder m_folder;
};

TEST_P(SetPublisherTest, PublishesEveryFileAndTakesAwayTheRemovals)
{
    WriteFile("a.001", "old a.001");
    WriteFile("a.004", "old a.004");
    WriteFile("a.PLK", "old a.PLK");
    {
        StagingFolder staging = StagingFolder::Prepare(m_folder, "a");
        ASSERT_TRUE(staging.isOpen());
        EXPECT_TRUE(publish(staging, {"a.001", "a.002", "a.PLK"}, {"a.004", "a.005"}).done());
    }
    EXPECT_EQ(Snapshot(), (std::map<std::string, std::string>{
                              {"a.001", "new a.001"}, {"a.002", "new a.002"}, {"a.PLK", "new a.PLK"}}));
}

// The entry under a.002 is one the caller keeps: everything moved before it goes back.
TEST_P(SetPublisherTest, RefusedEntryPutsEverythingBack)
{
    WriteFile("a.001", "old a.001");
    WriteFile("a.002", "the source");
    WriteFile("a.004", "old a.004");
    WriteFile("a.PLK", "old a.PLK");
    const auto before = Snapshot();
    {
        StagingFolder staging = StagingFolder::Prepare(m_folder, "a");
        const Publication published = publish(staging, {"a.001", "a.003", "a.002", "a.PLK"}, {"a.004"}, "a.002");
        EXPECT_EQ(published.state, Publication::State::Refused);
        EXPECT_EQ(published.failure.file, "a.002");
    }
    EXPECT_EQ(Snapshot(), before);
}

// Among a set large enough to be linked on several threads (on tmpfs), an entry the caller keeps and a
// folder under a name of the set: what the threads linked goes back with the rest.
TEST_P(SetPublisherTest, EntriesThatStopALargeSetPutEverythingBack)
{
    std::vector<std::string> names;
    for (int n = 1; n <= 300; ++n)
        names.push_back("a." + std::to_string(1000 + n));
    names.push_back("a.PLK");
    WriteFile("a.1150", "the source");
    ASSERT_TRUE(std::filesystem::create_directory("a.1250"));
    WriteFile("a.PLK", "old a.PLK");
    const auto before = Snapshot();
    for (const auto& [keep, state] : {std::pair{"a.1150", Publication::State::Refused},
                                      std::pair{"", Publication::State::Failed}}) {
        {
            StagingFolder staging = StagingFolder::Prepare(m_folder, "a");
            EXPECT_EQ(publish(staging, names, {}, keep).state, state) << keep;
        }
        EXPECT_EQ(Snapshot(), before) << keep;
    }
}

// A removal that cannot happen (a folder under the name) fails the step after every piece was placed.
TEST_P(SetPublisherTest, FailureAtTheEndPutsEverythingBack)
{
    WriteFile("a.001", "old a.001");
    WriteFile("a.PLK", "old a.PLK");
    ASSERT_TRUE(std::filesystem::create_directory("a.BAT"));
    const auto before = Snapshot();
    {
        StagingFolder staging = StagingFolder::Prepare(m_folder, "a");
        const Publication published = publish(staging, {"a.001", "a.002", "a.PLK"}, {"a.BAT"});
        EXPECT_EQ(published.state, Publication::State::Failed);
        EXPECT_EQ(published.failure.error, EISDIR);
    }
    EXPECT_EQ(Snapshot(), before);
}

// With room for 512 descriptors, 32 files are kept open unnamed: a set of 200 goes through every way of
// waiting (open, named in the staging folder) and of flushing (the file system's flushes asked for on the
// way, every 128 files, or each file's).
TEST_P(SetPublisherTest, PublishesASetLargerThanTheFlushBatchAndTheOpenFiles)
{
    std::vector<std::string> names;
    std::map<std::string, std::string> expected;
    for (int n = 1; n <= 200; ++n) {
        names.push_back("a." + std::to_string(1000 + n));
        expected[names.back()] = "new " + names.back();
    }
    names.push_back("a.PLK");
    expected["a.PLK"] = "new a.PLK";
    WriteFile("a.1007", "old a.1007");
    {
        const test::DescriptorLimit limit(512);
        StagingFolder staging = StagingFolder::Prepare(m_folder, "a");
        ASSERT_TRUE(staging.isOpen());
        EXPECT_TRUE(publish(staging, names, {}).done());
    }
    EXPECT_EQ(Snapshot(), expected);
}

// The flushes asked for on the way: wait() returns once none is asked for or under way, with the first
// failure, which the file system itself tells only the flush that met it.
class FileSystemFlusherTest : public test::TempDirTest {};

TEST_F(FileSystemFlusherTest, WaitsForTheFlushesAskedForAndTellsTheirFailure)
{
    const platform::Folder folder = platform::Folder::Open(".");
    FileSystemFlusher flusher(folder);
    EXPECT_EQ(flusher.wait(), 0); // nothing asked for
    for (int n = 0; n < 3; ++n)
        flusher.request();
    EXPECT_EQ(flusher.wait(), 0);

    const platform::Folder closed;
    FileSystemFlusher failing(closed);
    failing.request();
    EXPECT_NE(failing.wait(), 0);
    failing.request();
    EXPECT_NE(failing.wait(), 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, SetPublisherTest,
                         ::testing::Values(PublisherCase{"unnamed_files", true, false},
                                           PublisherCase{"hidden_names", false, false},
                                           PublisherCase{"unnamed_files_durable", true, true},
                                           PublisherCase{"closed_under_names_durable", true, true, true}),
                         test::CaseLabel());

} // namespace
} // namespace pelk
