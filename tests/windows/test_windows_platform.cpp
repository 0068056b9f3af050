// The Windows platform layer on its own: names Windows cannot hold, pending files and their publication,
// times, reads at an offset beside a file's own position, the run lock, free space and long paths.

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include <windows.h>

#include <gtest/gtest.h>

#include "platform/descriptor.h"
#include "platform/file_system.h"
#include "platform/folder.h"
#include "platform/names.h"
#include "platform/pending_file.h"
#include "platform/run_lock.h"
#include "support/labelled_cases.h"
#include "support/temp_dir.h"

namespace pelk::platform {
namespace {

using test::ReadFile;
using test::WriteFile;

std::filesystem::path PathOf(std::string_view utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// Works on the test's own directory through a Folder opened as ".", so the base SetUp, which makes
// that directory current, has to run first.
class WindowsPlatformTest : public test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        folder = Folder::Open(".");
        ASSERT_TRUE(folder.isOpen());
    }

    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        folder.list([&](std::string_view name) {
            if (name != "." && name != "..")
                names.emplace_back(name);
        });
        // Sorted because the order of a listing is not part of what the tests check; they can then
        // compare with a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Returns a pending file that holds the content but has no final name yet; the caller
    // publishes, discards or closes it. The checks are EXPECT ones because ASSERT needs a function
    // that returns void.
    PendingFile written(std::string_view content, PendingFile::Access access = PendingFile::Access::WriteOnly)
    {
        PendingFile file = PendingFile::Create(folder, 0644, access);
        EXPECT_TRUE(file.isOpen()) << file.errorCode();
        EXPECT_EQ(file.file().writeFully(content.data(), content.size()).bytes, content.size());
        return file;
    }

    Folder folder;
};

struct NameCase {
    const char* label;
    const char* name;
    bool holdable;
};

// Refused names stand against near misses that must pass: com1 against COM10, con.txt against
// console.txt. A device name is refused in any case, with extensions after it (Aux.tar.gz) and
// with a blank before the dot ("prn .txt").
const NameCase kNames[] = {
    {"plain", "report.doc", true},
    {"japanese", "報告書 2019.doc", true},
    {"leading_dot", ".pelk.lock", true},
    {"device_with_a_digit_more", "COM10", true},
    {"device_as_a_prefix", "console.txt", true},
    {"con", "CON", false},
    {"con_with_extension", "con.txt", false},
    {"nul_any_case", "nUl", false},
    {"aux_two_extensions", "Aux.tar.gz", false},
    {"com1", "com1", false},
    {"lpt9_with_extension", "LPT9.log", false},
    {"console_input", "CONIN$", false},
    {"device_with_trailing_space", "prn .txt", false},
    {"trailing_dot", "name.", false},
    {"trailing_space", "name ", false},
    {"less_than", "a<b", false},
    {"greater_than", "a>b", false},
    {"colon", "a:b", false},
    {"quote", "a\"b", false},
    {"bar", "a|b", false},
    {"question_mark", "a?b", false},
    {"star", "a*b", false},
    {"control_character", "a\x01z", false},
    {"empty", "", false},
    {"dot", ".", false},
    {"dot_dot", "..", false},
};

TEST(WindowsNames, TellWhichNamesWindowsCanHold)
{
    for (const NameCase& c : kNames)
        EXPECT_EQ(SystemCanHoldName(c.name), c.holdable) << c.label;
}

TEST_F(WindowsPlatformTest, RefusesToLookUpOrPublishANameWindowsCannotHold)
{
    for (const char* name : {"con.txt", "a?b", "name."}) {
        // Cleared so that a value left by an earlier call cannot satisfy the check below.
        errno = 0;
        EXPECT_FALSE(folder.entry(name)) << name;
        EXPECT_EQ(errno, kNameNotHoldable) << name;
        // The pending file itself is fine, so the failure can only come from the name it is to be
        // published under.
        PendingFile file = written("x");
        EXPECT_EQ(file.publishReplacing(name), PendingFile::Publication::Failed) << name;
        EXPECT_EQ(errno, kNameNotHoldable) << name;
        file.discard();
    }
    // Neither the refused publications nor the discarded files may leave an entry behind.
    EXPECT_TRUE(entries().empty());
}

TEST_F(WindowsPlatformTest, APendingFileIsGoneWhenItsHandleClosesUnpublished)
{
    PendingFile file = written("partial");
    // Despite the name of this way, the file does show in a listing, under a name starting with
    // ".pelk-"; what sets it apart is that it goes when its handle closes.
    EXPECT_EQ(file.way(), PendingFile::Way::Unnamed);
    ASSERT_EQ(entries().size(), 1u);
    EXPECT_EQ(entries()[0].substr(0, 6), ".pelk-");
    file.file().close(); // as when the process ends
    EXPECT_TRUE(entries().empty());

    // A file that a reader follows cannot be marked: it is removed when discarded, and one that a killed run
    // left is removed by the next run that writes the same name.
    PendingFile followed = written("partial", PendingFile::Access::ReadWrite);
    EXPECT_EQ(followed.way(), PendingFile::Way::HiddenName);
    followed.discard();
    EXPECT_TRUE(entries().empty());
    // The last argument is the name the file is meant for. Closing without discarding stands in
    // for a killed run: this time the entry stays.
    PendingFile killed = PendingFile::Create(folder, 0644, PendingFile::Access::ReadWrite, "joined.doc");
    killed.file().close();
    ASSERT_EQ(entries().size(), 1u);
    PendingFile next = PendingFile::Create(folder, 0644, PendingFile::Access::ReadWrite, "JOINED.doc");
    ASSERT_TRUE(next.isOpen());
    // Still one entry, not two: the second Create must have dealt with the file left for
    // "joined.doc", although its own target is spelled "JOINED.doc".
    EXPECT_EQ(entries().size(), 1u);
    next.discard();
    EXPECT_TRUE(entries().empty());
}

TEST_F(WindowsPlatformTest, PublishesVisiblyReplacingOrNot)
{
    WriteFile("existing", "old");
    WriteFile("read-only", "old");
    ASSERT_TRUE(SetFileAttributesW(L"read-only", FILE_ATTRIBUTE_READONLY));
    std::filesystem::create_directory("folder");
    for (const char* name : {"existing", "read-only", "fresh"}) {
        // The name doubles as the content, so each target has its own expected size and bytes:
        // "fresh" must end up with 5 bytes, "existing" with 8 in place of the 3 of "old".
        PendingFile file = written(name);
        ASSERT_EQ(file.publishReplacing(name), PendingFile::Publication::Published) << name;
        EXPECT_TRUE(test::IsRegularFile(name)) << name;
        EXPECT_EQ(LookUp(name)->size, std::string(name).size()) << name;
        EXPECT_EQ(ReadFile(name), name);
        // A pending file may be hidden while it is written; once published it must be visible.
        EXPECT_EQ(GetFileAttributesW(PathOf(name).c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u) << name;
    }
    PendingFile overFolder = written("x");
    // A folder is not replaced even by the replacing call, and the pending file is still there to
    // be discarded.
    EXPECT_EQ(overFolder.publishReplacing("folder"), PendingFile::Publication::Failed);
    overFolder.discard();

    PendingFile taken = written("new");
    // A taken name is an outcome of its own, not Failed, and it does not use up the pending file:
    // the same one is published as "joined" below.
    EXPECT_EQ(taken.publishWithoutReplacing("existing"), PendingFile::Publication::NameTaken);
    EXPECT_EQ(ReadFile("existing"), "existing");
    EXPECT_EQ(taken.publishWithoutReplacing("joined"), PendingFile::Publication::Published);
    taken.discard(); // a published file stays
    EXPECT_EQ(ReadFile("joined"), "new");
    // The full list also shows that no temporary name is left and that "folder" survived.
    EXPECT_EQ(entries(), (std::vector<std::string>{"existing", "folder", "fresh", "joined", "read-only"}));
}

TEST_F(WindowsPlatformTest, SetsTheWriteTimeTo100Nanoseconds)
{
    PendingFile file = written("timed");
    FileTimes times;
    // All nanosecond values here are multiples of 100, the step of a FILETIME, so an exact
    // comparison is possible without rounding.
    times.lastAccess = {1'500'000'000, 123'456'700};
    times.lastWrite = {1'400'000'000, 987'654'300};
    times.creation = {1'300'000'000, 100};
    // Set before publication, so the check below also shows that publishing keeps the write time.
    ASSERT_TRUE(file.file().setTimes(times));
    ASSERT_EQ(file.publishReplacing("timed"), PendingFile::Publication::Published);
    const std::optional<FileInfo> info = LookUp("timed");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->times.lastWrite.tv_sec, times.lastWrite.tv_sec);
    EXPECT_EQ(info->times.lastWrite.tv_nsec, times.lastWrite.tv_nsec);
    // Wine keeps neither the access time nor the creation time it is given: on Windows both are set too.
    EXPECT_EQ(info->size, 5u);
    EXPECT_TRUE(info->isRegular);
}

TEST_F(WindowsPlatformTest, AReadAtAnOffsetThroughACopyLeavesTheOriginalsPositionAlone)
{
    PendingFile file = written("0123456789", PendingFile::Access::ReadWrite);
    Duplicate duplicate = DuplicateDescriptor(file.file().descriptor());
    ASSERT_EQ(duplicate.error, 0);
    // A plain number that duplicate.copy still owns; it must not be used after the close below.
    const int copy = duplicate.copy.get();
    char head[4] = {};
    ASSERT_EQ(ReadAt(copy, head, sizeof head, 0).bytes, 4u);
    EXPECT_EQ(std::string(head, 4), "0123");
    // Offset 10 is just past the ten digits. The end shows as 0 bytes with error 0, which sets it
    // apart from a failed read.
    const Moved atEnd = ReadAt(copy, head, sizeof head, 10);
    EXPECT_EQ(atEnd.bytes, 0u); // the end
    EXPECT_EQ(atEnd.error, 0);
    // Must land at offset 10, where the first write stopped, giving the 13 bytes checked at the
    // end.
    ASSERT_EQ(file.file().writeFully("abc", 3).bytes, 3u); // goes on where the writer was
    duplicate.copy.close();
    ASSERT_EQ(file.publishReplacing("out"), PendingFile::Publication::Published);
    EXPECT_EQ(ReadFile("out"), "0123456789abc");
}

TEST_F(WindowsPlatformTest, OpensWhatExistsAndSaysWhyNot)
{
    File missing = File::OpenForReading("missing.doc");
    EXPECT_FALSE(missing.isOpen());
    EXPECT_EQ(missing.errorCode(), ENOENT);
    std::filesystem::create_directory("sub");
    const File directory = File::OpenForReading("sub");
    // A directory opens for reading without an error, so a caller that wants a file has to look at
    // the status.
    ASSERT_TRUE(directory.isOpen());
    EXPECT_TRUE(directory.status()->isDirectory);
    WriteFile("sub/x.doc", "x");
    // Two spellings that differ in case and in a detour through ".." must lead to one file:
    // identity belongs to the file, not to its path.
    EXPECT_TRUE(LookUp("./sub/../sub/x.doc")->isSameFileAs(*LookUp("SUB/X.DOC")));
}

// A folder gives what it looks up and opens the volume it knows; a path's look-up asks the system. All of
// them must agree on which file is which, or a division would not see its source among its pieces.
TEST_F(WindowsPlatformTest, AFileIsTheSameFileWhicheverWayItWasReached)
{
    WriteFile("piece.001", "one");
    WriteFile("piece.002", "two");
    std::filesystem::create_directory("sub");
    // Same name, content and size as the piece in the parent folder, so only the file's identity
    // can tell the two apart.
    WriteFile("sub/piece.001", "one");
    const Folder sub = Folder::Open("sub");
    ASSERT_TRUE(sub.isOpen());
    const std::optional<FileInfo> byPath = LookUp("piece.001");
    const std::optional<FileInfo> entry = folder.entry("piece.001");
    File opened = folder.openForReading("piece.001");
    const std::optional<FileInfo> status = opened.status();
    const std::optional<FileInfo> other = folder.entry("piece.002");
    const std::optional<FileInfo> elsewhere = sub.entry("piece.001");
    // Stops here if one look-up failed, because the lines below dereference all five.
    ASSERT_TRUE(byPath && entry && status && other && elsewhere);
    EXPECT_TRUE(entry->isSameFileAs(*byPath));
    EXPECT_TRUE(status->isSameFileAs(*byPath));
    EXPECT_TRUE(status->isSameFileAs(*entry));
    EXPECT_FALSE(other->isSameFileAs(*entry));
    EXPECT_FALSE(elsewhere->isSameFileAs(*entry));
    EXPECT_EQ(entry->size, 3u);
    EXPECT_EQ(status->size, 3u);
    EXPECT_TRUE(entry->isRegular && status->isRegular);
    EXPECT_EQ(entry->times.lastWrite.tv_sec, byPath->times.lastWrite.tv_sec);
    EXPECT_EQ(entry->times.lastWrite.tv_nsec, byPath->times.lastWrite.tv_nsec);

    // A descriptor number given again after a close says what it is now, not what the folder opened.
    opened.close();
    // Opened after the close so that it can be given the number just freed. An answer remembered
    // for that number would describe the parent's piece, which has the same name and size.
    const File byName = File::OpenForReading("sub/piece.001");
    ASSERT_TRUE(byName.isOpen());
    EXPECT_TRUE(byName.status()->isSameFileAs(*elsewhere));
    EXPECT_TRUE(folder.entry("sub")->isDirectory);
}

TEST_F(WindowsPlatformTest, RunLockExcludesAcrossSpellingsOfAFolderAndSharesForReaders)
{
    // The same directory by its absolute path instead of ".", as another run might open it.
    const Folder sameFolder = Folder::Open(std::filesystem::current_path().string());
    ASSERT_TRUE(sameFolder.isOpen());
    {
        // Exclusive, as the default mode; held until the inner block ends, so that the attempts
        // below meet a live lock.
        const RunLock held = RunLock::Acquire(folder, "report");
        ASSERT_EQ(held.state(), RunLock::State::Held);
        // Names that differ only in case share one lock, as they would name the same files on
        // Windows.
        EXPECT_EQ(RunLock::Acquire(sameFolder, "REPORT").state(), RunLock::State::Busy);
        EXPECT_EQ(RunLock::Acquire(sameFolder, "report", RunLock::Mode::Shared).state(), RunLock::State::Busy);
        // Another name in the same folder is independent. This lock is a temporary and is gone at
        // the end of the statement.
        EXPECT_EQ(RunLock::Acquire(folder, "other").state(), RunLock::State::Held);
    }
    {
        const RunLock reader = RunLock::Acquire(folder, "report", RunLock::Mode::Shared);
        ASSERT_EQ(reader.state(), RunLock::State::Held);
        // Readers may hold the lock together, while the next line shows that one reader is enough
        // to keep an exclusive holder out.
        EXPECT_EQ(RunLock::Acquire(sameFolder, "report", RunLock::Mode::Shared).state(), RunLock::State::Held);
        EXPECT_EQ(RunLock::Acquire(sameFolder, "report").state(), RunLock::State::Busy);
    }
    EXPECT_EQ(RunLock::Acquire(folder, "report").state(), RunLock::State::Held); // nothing held is left
    EXPECT_TRUE(entries().empty()) << "the lock leaves no file";
}

TEST_F(WindowsPlatformTest, FreeSpaceAndFoldersPastTheOldPathLimit)
{
    // value_or(0) makes a missing answer fail the same check as a full disk.
    EXPECT_GT(folder.freeBytes().value_or(0), 0u);

    std::string deep = dir();
    // Each turn adds 26 characters, so a 40-character start takes ten turns to reach 300, past the
    // classic limit of 260. The single names stay short, so only the whole path is long.
    while (deep.size() < 300)
        deep += "/a-folder-with-a-long-name";
    std::filesystem::create_directories(PathOf(deep));
    const Folder deepFolder = Folder::Open(deep);
    ASSERT_TRUE(deepFolder.isOpen()) << deepFolder.errorCode();
    PendingFile file = PendingFile::Create(deepFolder, 0644);
    ASSERT_TRUE(file.isOpen());
    ASSERT_EQ(file.file().writeFully("far", 3).bytes, 3u);
    ASSERT_EQ(file.publishWithoutReplacing("far.txt"), PendingFile::Publication::Published);
    // Looks the file up by its full path, so the long path must work there too and not just
    // relative to the opened folder.
    EXPECT_EQ(LookUp(deep + "/far.txt")->size, 3u);
}

} // namespace
} // namespace pelk::platform
