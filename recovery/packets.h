#pragma once

// The packets of a recovery file: every packet is a 64-byte header (magic, length, the MD5 of everything
// after the hash, the recovery set's id, the type) and a body whose length is a multiple of 4. Integers are
// little-endian. This file encodes the bodies PELK writes and decodes the ones it reads, refusing any that
// is malformed: the decoders take bytes from any file and never trust a size or count in them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "md5.h"

namespace pelk::recovery {

using FileId = Md5Digest;
using SetId = Md5Digest;
using PacketTypeTag = std::array<std::uint8_t, 16>;

inline constexpr std::size_t kHeaderSize = 64;
inline constexpr std::array<std::uint8_t, 8> kMagic{'P', 'A', 'R', '2', '\0', 'P', 'K', 'T'};
// The recovery slice packet's body begins with the exponent, then the slice.
inline constexpr std::size_t kRecoverySliceLead = kHeaderSize + 4;

enum class PacketType { Main, FileDescription, SliceChecksums, RecoverySlice, Creator, Other };

PacketTypeTag TagOf(PacketType type);

// Limits that keep a hostile file from costing unbounded memory or time; real sets stay far below them.
inline constexpr std::uint64_t kLargestSliceSize = std::uint64_t{1} << 40;
inline constexpr std::uint64_t kLargestCriticalPacket = std::uint64_t{4} << 20;
inline constexpr std::size_t kLargestFileName = 4096;
// Input slices have distinct constants only up to this count.
inline constexpr std::uint32_t kMostInputSlices = 32768;
inline constexpr std::uint32_t kMostRecoverySlices = 65535;

struct PacketHeader {
    std::uint64_t length = 0; // of the whole packet, header included
    Md5Digest hash{};         // of the bytes from the set id to the packet's end
    SetId setId{};
    PacketType type = PacketType::Other;
};

// The header in the 64 bytes at `bytes`; empty unless the magic is there and the length is a multiple of 4
// and at least the header's.
std::optional<PacketHeader> DecodeHeader(std::span<const std::uint8_t, kHeaderSize> bytes);

struct MainBody {
    std::uint64_t sliceSize = 0;
    std::vector<FileId> recoveryFiles; // in the order their slices are numbered (writers sort them)
    std::vector<FileId> otherFiles;
};

struct FileDescriptionBody {
    FileId id{};
    Md5Digest md5{};       // of the whole file
    Md5Digest md5Of16k{};  // of its first 16 KiB (all of it when shorter)
    std::uint64_t length = 0;
    std::string name;
};

struct SliceChecksum {
    Md5Digest md5{};
    std::uint32_t crc = 0;
    bool operator==(const SliceChecksum&) const = default;
};

struct SliceChecksumsBody {
    FileId id{};
    std::vector<SliceChecksum> slices; // of the file's slices in order, the last padded with zeros
};

// Decoders: empty for a body that is malformed or breaks a limit above. A file description's id must be the
// one its contents give.
std::optional<MainBody> DecodeMain(std::span<const std::uint8_t> body);
std::optional<FileDescriptionBody> DecodeFileDescription(std::span<const std::uint8_t> body);
std::optional<SliceChecksumsBody> DecodeSliceChecksums(std::span<const std::uint8_t> body);

// The order of the main packet's ids: as 16-byte little-endian numbers.
bool IdPrecedes(const FileId& a, const FileId& b);

// The file id of a file: the MD5 of its first 16 KiB's MD5, its length and its name.
FileId MakeFileId(const Md5Digest& md5Of16k, std::uint64_t length, std::string_view name);

// Encoders. A set's id is the MD5 of its main packet's body.
std::string EncodeMainBody(const MainBody& main);
std::string EncodeFileDescriptionBody(const FileDescriptionBody& description);
std::string EncodeSliceChecksumsBody(const SliceChecksumsBody& checksums);
std::string EncodeCreatorBody(std::string_view creator);
// A whole packet around `body` (whose length must be a multiple of 4).
std::string EncodePacket(const SetId& setId, PacketType type, std::string_view body);
// The header of a recovery slice packet with its exponent, given the MD5 of the packet (RecoverySliceHash).
std::array<std::uint8_t, kRecoverySliceLead> EncodeRecoverySliceLead(const SetId& setId, std::uint32_t exponent,
                                                                    std::uint64_t sliceSize, const Md5Digest& hash);
// The bytes the packet hash of a recovery slice packet covers before the slice's own (the same length for
// every exponent); the caller hashes them and then the slice.
std::string RecoverySliceHashStart(const SetId& setId, std::uint32_t exponent);

// The bytes of a packet body that must be a multiple of 4: the length rounded up.
constexpr std::uint64_t PaddedLength(std::uint64_t length)
{
    return (length + 3) / 4 * 4;
}

// A name a recovery file may give a file that this program opens: one plain name in its folder, no
// separator, no control character, not "." or "..".
bool IsPlainFileName(std::string_view name);

} // namespace pelk::recovery
