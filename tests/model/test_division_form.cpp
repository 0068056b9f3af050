// The division form's rules without widgets: the base name, the size list with the user's size, and the
// division that the execute button makes.

#include <gtest/gtest.h>

#include "memory_store.h"
#include "support/recording_sinks.h"
#include "model/division_form.h"
#include "support/temp_dir.h"

#include <optional>

namespace pelk::model {
namespace {

using test::MemoryStore;

// One form takes the paths in turn, so a base name left over from the row before would fail the
// next. The name is the last component cut at its last dot: "archive.tar.gz" gives "archive.tar",
// and ".hidden" gives nothing because its only dot comes first. Slash, backslash and the drive's
// colon all end a component, and the dot in the folder "sets.plk" does not count.
TEST(DivisionForm, BaseNameFollowsEveryChangeOfThePath)
{
    struct Case {
        const char* path;
        const char* baseName;
    };
    // A path typed key by key passes through these, and ends as the last of each group.
    const Case cases[] = {
        {"C:", ""},
        {"C:\\d", "d"},
        {"C:\\data\\r", "r"},
        {"C:\\data\\report.", "report"},
        {"C:\\data\\report.doc", "report"},
        {"/home/u/movie.avi", "movie"},
        {"/x/sets.plk/photo", "photo"},
        {"archive.tar.gz", "archive.tar"},
        {"/x/.hidden", ""},
        {"", ""},
    };
    MemoryStore store;
    DivisionForm form(store);
    for (const Case& c : cases) {
        form.setSourcePath(c.path);
        EXPECT_EQ(form.sourcePath(), c.path);
        EXPECT_EQ(form.baseName(), c.baseName) << c.path;
    }
}

TEST(DivisionForm, SizeListComesFromTheStoredSettings)
{
    struct Case {
        const char* label;
        // An empty optional leaves the entry unwritten, so the form has to fall back on its own
        // default.
        std::optional<std::int32_t> size;
        std::optional<std::uint32_t> userSize;
        const char* userItem;
        int selected;
        std::uint32_t pieceSize;
    };
    const Case cases[] = {
        {"first start", {}, {}, "1", 0, 1440000},
        {"720K stored", 2, {}, "1", 2, 720000},
        {"user size selected", 3, 1000000, "1000000", 3, 1000000},
        {"largest user size", 3, 4294967295u, "4294967295", 3, 4294967295u},
        // A SIZE outside the list leaves it without a selection; the division then uses the first item.
        {"index past the list", 7, {}, "1", -1, 1440000},
        {"negative index", -1, {}, "1", -1, 1440000},
    };
    for (const Case& c : cases) {
        // Each row needs a fresh store: MemoryStore cannot drop an entry, and a SIZE left from an
        // earlier row would spoil those that expect the default.
        MemoryStore store;
        if (c.size)
            store.writeInt(settings::kSize, *c.size);
        if (c.userSize)
            store.writeUInt(settings::kUserSize, *c.userSize);
        DivisionForm form(store);
        // The settings are written before this call because the list's text is not read from the
        // store again at each query.
        form.initialUpdate();
        const std::vector<std::string> expected{"1.44M(1440000)", "1.25M(1250000)", "720K(720000)", c.userItem};
        EXPECT_EQ(form.sizeItems(), expected) << c.label;
        EXPECT_EQ(form.selectedSize(), c.selected) << c.label;
        EXPECT_EQ(form.pieceSize(), c.pieceSize) << c.label;
    }
}

// initialUpdate() has to rebuild the list instead of adding to it: three calls still give 4 items,
// not 12. The chosen index is in the store before the renewals, and the selection survives them.
TEST(DivisionForm, ChoosingAnItemStoresItAndARenewalKeepsFourItems)
{
    MemoryStore store;
    DivisionForm form(store);
    form.initialUpdate();
    form.chooseSize(2);
    EXPECT_EQ(store.stored(settings::kSize), 2);
    form.initialUpdate(); // New
    form.initialUpdate();
    EXPECT_EQ(form.sizeItems().size(), 4u);
    EXPECT_EQ(form.selectedSize(), 2);
}

TEST(DivisionForm, UserSizeIsStoredShownAndReadWhenTheDivisionStarts)
{
    MemoryStore store;
    DivisionForm form(store);
    form.initialUpdate();
    form.chooseSize(DivisionForm::kUserSizeIndex);

    // Zero is refused before anything is written, so the entry stays absent and the last item
    // keeps the default "1".
    EXPECT_FALSE(form.setUserSize(0)); // names no piece size: nothing changes
    EXPECT_FALSE(store.stored(settings::kUserSize));
    EXPECT_EQ(form.sizeItems().back(), "1");

    // One accepted call changes both the stored value and the item's text, and the selection stays
    // on the user's item.
    EXPECT_TRUE(form.setUserSize(4096));
    EXPECT_EQ(store.stored(settings::kUserSize), 4096);
    EXPECT_EQ(form.sizeItems().back(), "4096");
    EXPECT_EQ(form.selectedSize(), DivisionForm::kUserSizeIndex);
    EXPECT_EQ(form.storedUserSize(), 4096u);

    // The user's item stands for USERSIZE as stored when the division starts, not for the item's text.
    store.writeUInt(settings::kUserSize, 512);
    EXPECT_EQ(form.request().pieceSize, 512u);
    EXPECT_EQ(form.sizeItems().back(), "4096");
}

// Only the request is examined and no job is run, so the source under /data need not exist.
TEST(DivisionForm, ExecuteDividesWithTheFormsValues)
{
    MemoryStore store;
    DivisionForm form(store);
    form.initialUpdate();
    form.chooseSize(1);
    form.setMakeBatch(true);
    // 100 three-byte characters: a base name of 300 bytes, cut at 254 bytes without splitting one.
    std::string name;
    for (int i = 0; i < 100; ++i)
        name += "\xe5\x88\x86";
    form.setSourcePath("/data/" + name + ".doc");

    const DivisionRequest request = form.request();
    EXPECT_EQ(request.sourcePath, form.sourcePath());
    // 84 whole characters take 252 bytes. The 85th would end at byte 255, past the limit of 254,
    // so it is left out whole.
    EXPECT_EQ(request.baseName, name.substr(0, 252));
    EXPECT_EQ(request.pieceSize, 1250000u);
    EXPECT_TRUE(request.makeBatch);
    // The pieces go to the current directory, not to the source's folder /data.
    EXPECT_EQ(request.destination, ".");
    EXPECT_TRUE(request.sourceBelow4GiB);
    EXPECT_TRUE(request.sourceAtLeastPieceSize);
}

// A second form on the same store plays the next start: it can know of the change only through
// what was stored.
TEST(DivisionForm, TheChecksumFileIsOnUntilTurnedOffAndRemembered)
{
    MemoryStore store;
    DivisionForm form(store);
    EXPECT_TRUE(form.checksum());
    EXPECT_TRUE(form.request().checksum);
    form.setChecksum(false);
    EXPECT_FALSE(DivisionForm(store).checksum()); // the next start too
    EXPECT_FALSE(form.request().checksum);
    // Off is kept as an explicit 0, since an absent entry reads as on.
    EXPECT_EQ(store.stored(settings::kChecksum), 0);
    form.setChecksum(true);
    EXPECT_TRUE(DivisionForm(store).request().checksum);
}

// The recovery dialog's text: what it takes, what the next division then writes and what the dialog shows
// when it opens again, at the next start too.
TEST(DivisionForm, RecoveryAmountsAreReadAsPelkCliReadsThemAndRemembered)
{
    struct Case {
        const char* text;
        bool taken;
        std::uint32_t pieces;
        // A percentage is counted in thousandths, so 12.5% is 12500 and three decimals stay exact.
        // A row has either a piece count or a percentage: with a percentage the pieces are 0, with
        // a count this is empty.
        std::optional<std::uint32_t> thousandths;
        const char* shown; // when taken
    };
    // The limits are tried from both sides: 2147483647 pieces are taken and one more is refused,
    // as is 100.001%, one thousandth above the top. Blanks around the text are dropped, but one
    // before the percent sign is not accepted. A plain 0 means none, while 0% is refused.
    const Case cases[] = {
        {"2", true, 2, std::nullopt, "2"},
        {" 3\t", true, 3, std::nullopt, "3"},
        {"10%", true, 0, 10000, "10%"},
        {"12.5%", true, 0, 12500, "12.5%"},
        {"0.125%", true, 0, 125, "0.125%"},
        {"100%", true, 0, 100000, "100%"},
        {"2147483647", true, 2147483647, std::nullopt, "2147483647"},
        {"0", true, 0, std::nullopt, "0"}, // none
        {"00", true, 0, std::nullopt, "0"},
        {"", true, 0, std::nullopt, "0"},
        {"2147483648", false, 0, {}, ""},
        {"100.001%", false, 0, {}, ""},
        {"1.5", false, 0, {}, ""},
        {"-1", false, 0, {}, ""},
        {"0%", false, 0, {}, ""},
        {"two", false, 0, {}, ""},
        {"5 %", false, 0, {}, ""},
    };
    for (const Case& c : cases) {
        MemoryStore store;
        DivisionForm form(store);
        // The 7 serves both outcomes: a refusal must leave it in place, and an accepted text must
        // replace it, so that "10%" ends with 0 pieces and not with 7.
        ASSERT_TRUE(form.setRecoveryText("7")) << c.text;
        EXPECT_EQ(form.setRecoveryText(c.text), c.taken) << c.text;
        // Reading through a new form proves that the amount reached the store and not just the
        // first form's fields.
        const DivisionForm next(store);
        const RecoveryAmount amount = next.request().recovery;
        if (!c.taken) {
            EXPECT_EQ(next.recoveryText(), "7") << c.text; // a refusal changes nothing
            continue;
        }
        EXPECT_EQ(amount.pieces, c.pieces) << c.text;
        EXPECT_EQ(amount.thousandthsOfPercent, c.thousandths) << c.text;
        EXPECT_EQ(next.recoveryText(), c.shown) << c.text;
    }
}

// The values are written straight to the store because setRecoveryText() would refuse them. 100001
// is one thousandth above 100% and 4000000000 is above 2147483647; both are dropped, not lowered
// to the nearest limit.
TEST(DivisionForm, StoredRecoverySettingsOutOfRangeMeanNone)
{
    MemoryStore store;
    store.writeUInt(settings::kRecoveryPercent, 100001);
    store.writeUInt(settings::kRecoveryPieces, 4000000000U);
    const RecoveryAmount amount = DivisionForm(store).recovery();
    EXPECT_EQ(amount.pieces, 0u);
    EXPECT_FALSE(amount.thousandthsOfPercent);
}

// The job writes to ".", so these tests rely on path() naming files in the current directory.
class DivisionFormRun : public test::TempDirTest {};

// Ten bytes in pieces of 4 give "0123", "4567" and "89", so the third piece is the short one.
// Batch file, checksum and recovery are left at their defaults, which is why only the info file
// and the checksum file appear beside the pieces.
TEST_F(DivisionFormRun, ExecuteJobDividesIntoTheCurrentDirectory)
{
    MemoryStore store;
    store.writeInt(settings::kSize, 3);
    store.writeUInt(settings::kUserSize, 4);
    DivisionForm form(store);
    form.initialUpdate();
    test::WriteFile(path("report.doc"), "0123456789");
    form.setSourcePath(path("report.doc"));

    test::RecordingSinks sinks;
    // executeJob() only returns the job; the division happens when that is called with the sinks,
    // here on the test's own thread.
    EXPECT_EQ(form.executeJob()(sinks.sinks()), MessageId::IDS_FINISHED);
    EXPECT_EQ(test::ReadFile(path("report.001")), "0123");
    EXPECT_EQ(test::ReadFile(path("report.003")), "89");
    EXPECT_FALSE(test::Exists(path("report.BAT")));
    EXPECT_TRUE(test::Exists(path("report.PLK")));
    EXPECT_TRUE(test::Exists(path("report.sha256")));
    EXPECT_FALSE(test::Exists(path("report.par2")));
}

// Both defaults are reversed here, so the recovery file must appear and the checksum file must
// not: neither depends on the other.
TEST_F(DivisionFormRun, ExecuteJobWritesTheRecoveryFilesAskedFor)
{
    MemoryStore store;
    store.writeInt(settings::kSize, 3);
    store.writeUInt(settings::kUserSize, 4);
    DivisionForm form(store);
    form.initialUpdate();
    form.setChecksum(false);
    ASSERT_TRUE(form.setRecoveryText("1"));
    test::WriteFile(path("report.doc"), "0123456789");
    form.setSourcePath(path("report.doc"));

    test::RecordingSinks sinks;
    EXPECT_EQ(form.executeJob()(sinks.sinks()), MessageId::IDS_FINISHED);
    EXPECT_TRUE(test::Exists(path("report.par2")));
    EXPECT_FALSE(test::Exists(path("report.sha256")));
}

} // namespace
} // namespace pelk::model
