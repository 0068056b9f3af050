// Packet bodies and whole recovery files as a hostile or damaged file presents them: every decoder refuses
// what breaks the format or its limits, and the reader finds the packets that are sound around damage.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include "platform/folder.h"
#include "recovery/packets.h"
#include "recovery/recovery_reader.h"
#include "support/labelled_cases.h"
#include "support/temp_dir.h"

namespace pelk::recovery {
namespace {

using test::PrintTo;

// The span only points into the string, so the string must outlive it; a temporary may be passed
// just where the span is used up within the same expression.
std::span<const std::uint8_t> Bytes(const std::string& text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Both hashes are taken from the name, not from any file contents, so the same name and length
// give the same id each time a test builds the description anew.
FileDescriptionBody Description(std::string name, std::uint64_t length = 1000)
{
    FileDescriptionBody description;
    // The hashes need the text of `name`, so they come before the move that gives it away.
    description.md5Of16k = Md5Of(name);
    description.md5 = Md5Of(name + "whole");
    description.length = length;
    description.name = std::move(name);
    // The id is derived from the fields above and so comes last; DecodeFileDescription refuses a
    // body whose id does not match them.
    description.id = MakeFileId(description.md5Of16k, description.length, description.name);
    return description;
}

// `count` replaces the count that EncodeMainBody wrote, so it can disagree with the ids: 3 with
// two ids gives a body that claims more than it lists.
std::string MainBytes(std::uint64_t sliceSize, std::uint32_t count, const std::vector<FileId>& ids)
{
    MainBody main;
    main.sliceSize = sliceSize;
    main.recoveryFiles = ids;
    std::string body = EncodeMainBody(main);
    // The count lies behind the 8 bytes of the slice size; the first id begins at offset 12.
    std::memcpy(body.data() + 8, &count, 4); // as a hostile writer may claim
    return body;
}

struct BodyCase {
    const char* label;
    PacketType type;
    std::string body;
    bool accepted;
};

class Decoders : public ::testing::TestWithParam<BodyCase> {};

TEST_P(Decoders, AcceptOnlyWhatTheFormatAndLimitsAllow)
{
    const BodyCase& c = GetParam();
    bool accepted = false;
    switch (c.type) {
    case PacketType::Main:
        accepted = DecodeMain(Bytes(c.body)).has_value();
        break;
    case PacketType::FileDescription:
        accepted = DecodeFileDescription(Bytes(c.body)).has_value();
        break;
    // The table has rows of three types only, so SliceChecksums is what remains here. A row of a
    // further type needs its own case, or it would be decoded as checksums.
    default:
        accepted = DecodeSliceChecksums(Bytes(c.body)).has_value();
        break;
    }
    EXPECT_EQ(accepted, c.accepted);
}

const FileId kOne = Description("a.001").id;
const FileId kTwo = Description("a.002").id;

std::string WithIdChanged(std::string body)
{
    // The id is the first field of the body, so one flipped bit in byte 0 changes it and leaves
    // the fields it is derived from as they were.
    body[0] ^= 1;
    return body;
}

// The cuts follow from the layouts. A main body has 8 bytes of slice size, 4 of count and 16 per
// id, 28 with one id, so 20 bytes end halfway through the id. A description has 56 bytes before
// its name: three values of 16 and a length of 8. Checksums are a 16-byte id and 20 bytes per
// entry, so 30 bytes hold 14 of the first entry, and the body of zeros holds exactly one entry
// more than kMostInputSlices.
INSTANTIATE_TEST_SUITE_P(
    Bodies, Decoders,
    ::testing::Values(
        BodyCase{"main", PacketType::Main, MainBytes(4096, 2, {kOne, kTwo}), true},
        BodyCase{"main_listed_in_any_order", PacketType::Main, MainBytes(4096, 2, {kTwo, kOne}), true},
        BodyCase{"main_slice_size_zero", PacketType::Main, MainBytes(0, 1, {kOne}), false},
        BodyCase{"main_slice_size_not_of_4", PacketType::Main, MainBytes(4098, 1, {kOne}), false},
        BodyCase{"main_slice_size_beyond_limit", PacketType::Main, MainBytes(kLargestSliceSize + 4, 1, {kOne}), false},
        BodyCase{"main_counts_more_than_listed", PacketType::Main, MainBytes(4096, 3, {kOne, kTwo}), false},
        BodyCase{"main_lists_an_id_twice", PacketType::Main, MainBytes(4096, 2, {kOne, kOne}), false},
        BodyCase{"main_cut_inside_an_id", PacketType::Main, MainBytes(4096, 1, {kOne}).substr(0, 20), false},
        BodyCase{"description", PacketType::FileDescription, EncodeFileDescriptionBody(Description("a.001")), true},
        BodyCase{"description_whose_id_does_not_match", PacketType::FileDescription,
                 WithIdChanged(EncodeFileDescriptionBody(Description("a.001"))), false},
        BodyCase{"description_without_a_name", PacketType::FileDescription,
                 EncodeFileDescriptionBody(Description("a.001")).substr(0, 56), false},
        BodyCase{"description_with_a_name_too_long", PacketType::FileDescription,
                 EncodeFileDescriptionBody(Description(std::string(kLargestFileName + 4, 'n'))), false},
        BodyCase{"checksums", PacketType::SliceChecksums,
                 EncodeSliceChecksumsBody({kOne, {{Md5Of("x"), 7}, {Md5Of("y"), 8}}}), true},
        BodyCase{"checksums_cut_inside_an_entry", PacketType::SliceChecksums,
                 EncodeSliceChecksumsBody({kOne, {{Md5Of("x"), 7}}}).substr(0, 30), false},
        BodyCase{"checksums_beyond_the_slice_limit", PacketType::SliceChecksums,
                 std::string(16 + 20 * (kMostInputSlices + 1), '\0'), false}),
    test::CaseLabel());

TEST(Packets, DescriptionRoundTripsAndNamesAreCheckedForPlainness)
{
    const FileDescriptionBody description = Description("report.001", 123456);
    const std::string body = EncodeFileDescriptionBody(description);
    // The 56 fixed bytes and the 10 of the name make 66, so two bytes of padding bring the body to
    // 68; the name must come back without them.
    EXPECT_EQ(body.size() % 4, 0u);
    const std::optional<FileDescriptionBody> decoded = DecodeFileDescription(Bytes(body));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->name, "report.001");
    EXPECT_EQ(decoded->length, 123456u);
    // Refused are the empty name, the two directory names, anything with a separator, and control
    // characters, 0x7F among them.
    for (const char* bad : {"", ".", "..", "a/b", "../x", "a\nb", "tab\there", "del\x7f"})
        EXPECT_FALSE(IsPlainFileName(bad)) << bad;
    // Leading dots, spaces, percent signs and bytes beyond ASCII are no ground for refusal.
    for (const char* good : {"report.001", "a b%c é.001", "..hidden"})
        EXPECT_TRUE(IsPlainFileName(good)) << good;
}

TEST(Packets, HeadersNeedTheMagicAndALengthOfWholeWords)
{
    std::string packet = EncodePacket(Md5Of("set"), PacketType::Creator, EncodeCreatorBody("PELK"));
    // Decodes `packet` anew on each call, so every edit below is seen by the next check.
    const auto header = [&] {
        return DecodeHeader(std::span<const std::uint8_t, kHeaderSize>(Bytes(packet).first<kHeaderSize>()));
    };
    ASSERT_TRUE(header());
    EXPECT_EQ(header()->type, PacketType::Creator);
    EXPECT_EQ(header()->length, packet.size());
    // Byte 8 is the lowest byte of the length, right behind the 8 bytes of magic. The true length
    // is 68: a header of 64 and the 4 bytes of "PELK".
    packet[8] = 66; // a length that is no multiple of 4
    EXPECT_FALSE(header());
    packet[8] = 60; // shorter than the header
    EXPECT_FALSE(header());
    // The true length goes back first, so that the next refusal can only come from the magic.
    packet[8] = 68;
    packet[3] = '3';
    EXPECT_FALSE(header());
}

// A file of the given bytes, open for reading.
platform::File MemoryFile(const std::string& bytes)
{
    const int fd = memfd_create("recovery", MFD_CLOEXEC);
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    // The descriptor passes to the File, so it is not closed here.
    return platform::File::Adopt(fd);
}

class ReaderOfFiles : public test::TempDirTest {};

TEST_F(ReaderOfFiles, FindSoundPacketsAroundDamageAndPassOverBrokenOnes)
{
    const FileDescriptionBody one = Description("a.001");
    const FileDescriptionBody two = Description("a.002");
    const std::string mainBody = MainBytes(4, 2, {one.id, two.id});
    // The set id has to be the MD5 of the very bytes sent as the main body, or the sound copy
    // would be refused too.
    const SetId set = Md5Of(mainBody);
    std::string damagedMain = EncodePacket(set, PacketType::Main, mainBody);
    // Byte 100 is byte 36 of the body behind the 64-byte header, inside the second id (bytes 28 to
    // 43). The header's magic and length stay intact.
    damagedMain[100] ^= 1;
    std::string damagedDescription = EncodePacket(set, PacketType::FileDescription, EncodeFileDescriptionBody(two));
    // The last byte is padding behind the five characters of "a.002", so the name itself stays
    // readable and the packet's hash has to show the damage.
    damagedDescription.back() ^= 1;
    // Sound in itself, but it carries another set's id, so it must not supply the description that
    // is damaged in this set.
    const std::string otherSet =
        EncodePacket(Md5Of("other"), PacketType::FileDescription, EncodeFileDescriptionBody(two));
    // Five bytes of noise put the first packet at an offset that is no multiple of 4, and the
    // sound main packet follows the damaged one, so the search must go on past a failure.
    const std::string bytes = "noise" + damagedMain + "PAR2\0PKT" + EncodePacket(set, PacketType::Main, mainBody) +
                              damagedDescription + otherSet +
                              EncodePacket(set, PacketType::FileDescription, EncodeFileDescriptionBody(one));
    test::WriteFile(path("a.par2"), bytes);

    const RecoveryData data = ReadRecoveryFiles(platform::Folder::Open(dir()), "a", 1);
    EXPECT_EQ(data.setId, set);
    // Each id in the main packet has an entry, whether or not its description was found.
    ASSERT_EQ(data.described.size(), 2u);
    ASSERT_TRUE(data.described[0].description);
    EXPECT_EQ(data.described[0].description->name, "a.001");
    EXPECT_FALSE(data.described[1].description) << "only a damaged copy and one of another set were there";
    EXPECT_EQ(data.passedOver, 1u);
}

// The seed goes into every MD5, so a comparison tells which copy was kept: Checksums(2, "short")
// hashes "short0" and "short1", with 0 and 1 as the CRCs.
std::vector<SliceChecksum> Checksums(std::size_t count, const std::string& seed)
{
    std::vector<SliceChecksum> slices;
    for (std::size_t i = 0; i < count; ++i)
        slices.push_back({Md5Of(seed + std::to_string(i)), static_cast<std::uint32_t>(i)});
    return slices;
}

// The index is read before the volumes, however many threads read them: of each packet the first copy in
// that order is kept, and of a file's checksums only its first, where it has the description's count.
TEST_F(ReaderOfFiles, KeepTheFirstCopyInTheFilesOrderOnAnyNumberOfThreads)
{
    const FileDescriptionBody a = Description("s.001", 1000);
    const FileDescriptionBody b = Description("s.002", 1000);
    const std::string mainBody = MainBytes(400, 2, {a.id, b.id}); // 3 slices each
    const SetId set = Md5Of(mainBody);
    const auto packet = [&](PacketType type, const std::string& body) { return EncodePacket(set, type, body); };
    const auto checksums = [&](const FileId& id, const std::vector<SliceChecksum>& slices) {
        return packet(PacketType::SliceChecksums, EncodeSliceChecksumsBody({id, slices}));
    };
    // The index does not describe s.001, so the length that gives its count of 3 comes only from
    // the volume. Its second checksums of s.001 have the right count and still must not be used.
    test::WriteFile(path("s.par2"), packet(PacketType::Main, mainBody) + checksums(a.id, Checksums(2, "short")) +
                                        checksums(a.id, Checksums(3, "second in its file")) +
                                        packet(PacketType::FileDescription, EncodeFileDescriptionBody(b)) +
                                        checksums(b.id, Checksums(3, "index")));
    test::WriteFile(path("s.vol0+1.par2"), packet(PacketType::FileDescription, EncodeFileDescriptionBody(a)) +
                                               checksums(a.id, Checksums(3, "volume")) +
                                               packet(PacketType::FileDescription, EncodeFileDescriptionBody(b)) +
                                               checksums(b.id, Checksums(3, "volume")));
    const platform::Folder folder = platform::Folder::Open(dir());
    // There are two files, so two workers can read them at the same time; the result must not
    // depend on which one finishes first.
    for (const unsigned workers : {1u, 2u}) {
        const RecoveryData data = ReadRecoveryFiles(folder, "s", workers);
        ASSERT_EQ(data.described.size(), 2u);
        ASSERT_TRUE(data.described[0].description && data.described[1].description);
        EXPECT_EQ(data.described[0].description->name, "s.001");
        EXPECT_EQ(data.described[0].checksums, Checksums(3, "volume"))
            << "the index's first checksums of s.001 have the wrong count";
        EXPECT_EQ(data.described[1].checksums, Checksums(3, "index"));
        // Repeated copies and checksums of the wrong count are not counted as passed over.
        EXPECT_EQ(data.passedOver, 0u);
    }
}

TEST(Reader, AMainPacketWhoseSetIdIsNotItsHashIsNotTrusted)
{
    // EncodePacket builds an intact packet here; only the set id disagrees with the body.
    const std::string mainBody = MainBytes(4, 1, {Description("a.001").id});
    EXPECT_FALSE(FindMainPacket(MemoryFile(EncodePacket(Md5Of("not the body"), PacketType::Main, mainBody))));
}

} // namespace
} // namespace pelk::recovery
