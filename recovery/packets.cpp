/*
 * Translates packets between their byte form, with little-endian numbers, and the structs of
 * packets.h. The decoders check sizes before reading and return nullopt for malformed input;
 * DecodeHeader() hands out the packet's hash without comparing it. That hash covers the set id,
 * the type tag and the body, which is why EncodePacket() builds those first. A recovery slice is
 * encoded as a lead alone, its hash being supplied by the caller.
 */
#include "packets.h"

#include <algorithm>
#include <cstring>

namespace pelk::recovery {
namespace {

// The lengths are explicit because the tags contain zero bytes, at which a view made from the
// plain literal would end.
constexpr std::array<std::pair<PacketType, std::string_view>, 5> kTags{{
    {PacketType::Main, std::string_view("PAR 2.0\0Main\0\0\0\0", 16)},
    {PacketType::FileDescription, std::string_view("PAR 2.0\0FileDesc", 16)},
    {PacketType::SliceChecksums, std::string_view("PAR 2.0\0IFSC\0\0\0\0", 16)},
    {PacketType::RecoverySlice, std::string_view("PAR 2.0\0RecvSlic", 16)},
    {PacketType::Creator, std::string_view("PAR 2.0\0Creator\0", 16)},
}};

std::uint64_t Little64(const std::uint8_t* at)
{
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = value << 8 | at[i];
    return value;
}

std::uint32_t Little32(const std::uint8_t* at)
{
    // Each byte is widened before shifting; as a promoted int, a high byte shifted by 24 would
    // reach the sign bit.
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

void Put64(std::string& out, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

void Put32(std::string& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

void PutDigest(std::string& out, const Md5Digest& digest)
{
    out.append(reinterpret_cast<const char*>(digest.data()), digest.size());
}

Md5Digest DigestAt(const std::uint8_t* at)
{
    Md5Digest digest{};
    std::memcpy(digest.data(), at, digest.size());
    return digest;
}

void Pad(std::string& out)
{
    // The filler must be zero bytes, which DecodeFileDescription() strips from the end of a name.
    out.resize(PaddedLength(out.size()), '\0');
}

} // namespace

PacketTypeTag TagOf(PacketType type)
{
    // A type that kTags lacks gives a tag of sixteen zero bytes.
    PacketTypeTag tag{};
    for (const auto& [which, text] : kTags) {
        if (which == type)
            std::memcpy(tag.data(), text.data(), tag.size());
    }
    return tag;
}

std::optional<PacketHeader> DecodeHeader(std::span<const std::uint8_t, kHeaderSize> bytes)
{
    if (!std::equal(kMagic.begin(), kMagic.end(), bytes.begin()))
        return std::nullopt;
    PacketHeader header;
    header.length = Little64(bytes.data() + 8);
    // The length counts the header too, so a smaller one would make the body's size wrap below
    // zero.
    if (header.length < kHeaderSize || header.length % 4 != 0)
        return std::nullopt;
    header.hash = DigestAt(bytes.data() + 16);
    header.setId = DigestAt(bytes.data() + 32);
    // An unknown tag is no error: the type keeps its default and the header is still returned,
    // with a length by which the packet can be stepped over.
    for (const auto& [which, text] : kTags) {
        if (std::memcmp(bytes.data() + 48, text.data(), 16) == 0)
            header.type = which;
    }
    return header;
}

std::optional<MainBody> DecodeMain(std::span<const std::uint8_t> body)
{
    // Twelve fixed bytes, then 16 per id. The minimum is tested first because the subtraction is
    // unsigned.
    if (body.size() < 12 || (body.size() - 12) % 16 != 0)
        return std::nullopt;
    MainBody main;
    main.sliceSize = Little64(body.data());
    const std::uint32_t recoveryCount = Little32(body.data() + 8);
    const std::size_t idCount = (body.size() - 12) / 16;
    if (main.sliceSize == 0 || main.sliceSize % 4 != 0 || main.sliceSize > kLargestSliceSize ||
        recoveryCount > idCount || recoveryCount > kMostInputSlices)
        return std::nullopt;
    // The first recoveryCount ids are recovery files, the rest others: a 76-byte body holds (76 -
    // 12) / 16 = 4 ids, and a count of 3 leaves one other file.
    for (std::size_t i = 0; i < idCount; ++i)
        (i < recoveryCount ? main.recoveryFiles : main.otherFiles).push_back(DigestAt(body.data() + 12 + 16 * i));
    // The slices are numbered in the order listed, so an id listed twice would number them two ways.
    std::vector<FileId> sorted = main.recoveryFiles;
    // A copy is sorted to bring duplicates together; main.recoveryFiles must keep its listed
    // order. The other files are not checked for duplicates.
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
        return std::nullopt;
    return main;
}

std::optional<FileDescriptionBody> DecodeFileDescription(std::span<const std::uint8_t> body)
{
    constexpr std::size_t kFixed = 16 * 3 + 8;
    if (body.size() < kFixed || body.size() - kFixed > kLargestFileName)
        return std::nullopt;
    FileDescriptionBody description;
    description.id = DigestAt(body.data());
    description.md5 = DigestAt(body.data() + 16);
    description.md5Of16k = DigestAt(body.data() + 32);
    description.length = Little64(body.data() + 48);
    // A 60-byte body has 4 name bytes after the fixed 56; "abc" and one zero give the name "abc".
    // The padding has to go before the id is recomputed, since MakeFileId() hashes the bare name.
    std::size_t nameLength = body.size() - kFixed;
    while (nameLength > 0 && body[kFixed + nameLength - 1] == 0)
        --nameLength;
    description.name.assign(reinterpret_cast<const char*>(body.data() + kFixed), nameLength);
    if (description.name.empty() || MakeFileId(description.md5Of16k, description.length, description.name) !=
                                        description.id)
        return std::nullopt;
    return description;
}

std::optional<SliceChecksumsBody> DecodeSliceChecksums(std::span<const std::uint8_t> body)
{
    // Each slice takes 20 bytes, an MD5 and a CRC-32, so 76 bytes hold three, at 16, 36 and 56. A
    // body of just the id is accepted with no slices.
    if (body.size() < 16 || (body.size() - 16) % 20 != 0 || (body.size() - 16) / 20 > kMostInputSlices)
        return std::nullopt;
    SliceChecksumsBody checksums;
    checksums.id = DigestAt(body.data());
    for (std::size_t at = 16; at < body.size(); at += 20)
        checksums.slices.push_back({DigestAt(body.data() + at), Little32(body.data() + at + 16)});
    return checksums;
}

bool IdPrecedes(const FileId& a, const FileId& b)
{
    // Compares from the last byte back, as if the ids were little-endian numbers: one ending in 01
    // precedes one ending in 02 whatever comes before. Equal ids give false, as a sort's ordering
    // must.
    return std::lexicographical_compare(a.rbegin(), a.rend(), b.rbegin(), b.rend());
}

FileId MakeFileId(const Md5Digest& md5Of16k, std::uint64_t length, std::string_view name)
{
    // The order and the 8-byte length are part of the id's definition; DecodeFileDescription()
    // refuses a description whose id differs from this result.
    std::string input;
    PutDigest(input, md5Of16k);
    Put64(input, length);
    input.append(name);
    return Md5Of(input);
}

std::string EncodeMainBody(const MainBody& main)
{
    std::string body;
    Put64(body, main.sliceSize);
    // Only the recovery files are counted; DecodeMain() finds the number of others from the body's
    // size. Both lists are written in the order given.
    Put32(body, static_cast<std::uint32_t>(main.recoveryFiles.size()));
    for (const FileId& id : main.recoveryFiles)
        PutDigest(body, id);
    for (const FileId& id : main.otherFiles)
        PutDigest(body, id);
    return body;
}

std::string EncodeFileDescriptionBody(const FileDescriptionBody& description)
{
    std::string body;
    // The id is written as given, so it must already be MakeFileId()'s for the same fields, or
    // decoding refuses the body.
    PutDigest(body, description.id);
    PutDigest(body, description.md5);
    PutDigest(body, description.md5Of16k);
    Put64(body, description.length);
    body.append(description.name);
    Pad(body);
    return body;
}

std::string EncodeSliceChecksumsBody(const SliceChecksumsBody& checksums)
{
    // No padding is needed: 16 + 20 * n bytes is always a multiple of four.
    std::string body;
    PutDigest(body, checksums.id);
    for (const SliceChecksum& slice : checksums.slices) {
        PutDigest(body, slice.md5);
        Put32(body, slice.crc);
    }
    return body;
}

std::string EncodeCreatorBody(std::string_view creator)
{
    std::string body(creator);
    Pad(body);
    return body;
}

std::string EncodePacket(const SetId& setId, PacketType type, std::string_view body)
{
    const PacketTypeTag tag = TagOf(type);
    // These are the packet's bytes from the set id to its end, hashed and then appended unchanged.
    // The body must already be padded, since DecodeHeader() refuses a length that is not a
    // multiple of four.
    std::string hashed;
    PutDigest(hashed, setId);
    hashed.append(reinterpret_cast<const char*>(tag.data()), tag.size());
    hashed.append(body);
    std::string packet(reinterpret_cast<const char*>(kMagic.data()), kMagic.size());
    Put64(packet, kHeaderSize + body.size());
    PutDigest(packet, Md5Of(hashed));
    packet.append(hashed);
    return packet;
}

std::array<std::uint8_t, kRecoverySliceLead> EncodeRecoverySliceLead(const SetId& setId, std::uint32_t exponent,
                                                                    std::uint64_t sliceSize, const Md5Digest& hash)
{
    std::string lead(reinterpret_cast<const char*>(kMagic.data()), kMagic.size());
    // Counts the slice data that has to follow the lead, though none of it is included here.
    Put64(lead, kRecoverySliceLead + sliceSize);
    PutDigest(lead, hash);
    PutDigest(lead, setId);
    const PacketTypeTag tag = TagOf(PacketType::RecoverySlice);
    lead.append(reinterpret_cast<const char*>(tag.data()), tag.size());
    Put32(lead, exponent);
    std::array<std::uint8_t, kRecoverySliceLead> bytes{};
    std::memcpy(bytes.data(), lead.data(), bytes.size());
    return bytes;
}

std::string RecoverySliceHashStart(const SetId& setId, std::uint32_t exponent)
{
    // The same bytes as the lead holds from the set id on. Hashing these 36 bytes and then the
    // slice data gives the hash that EncodeRecoverySliceLead() takes.
    std::string start;
    PutDigest(start, setId);
    const PacketTypeTag tag = TagOf(PacketType::RecoverySlice);
    start.append(reinterpret_cast<const char*>(tag.data()), tag.size());
    Put32(start, exponent);
    return start;
}

bool IsPlainFileName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        // Where char is signed, bytes from 0x80 up are negative and would count as below 0x20, so
        // UTF-8 names would be refused without the cast.
        const auto byte = static_cast<unsigned char>(c);
        return c == '/' || byte < 0x20 || byte == 0x7F;
    });
}

} // namespace pelk::recovery
