#include "recovery_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "parallel.h"
#include "platform/descriptor.h"
#include "recovery_maker.h"

namespace pelk::recovery {
namespace {

constexpr std::size_t kChunk = std::size_t{1} << 20;

bool ReadExactly(int fd, std::uint8_t* into, std::size_t count, std::uint64_t offset)
{
    return platform::ReadFullyAt(fd, into, count, offset).bytes == count;
}

// Walks the packets of one file: at each position a header is tried; where there is none, or the packet
// turns out damaged, the walk goes on at the next magic sequence.
class PacketWalk {
public:
    explicit PacketWalk(const platform::File& file)
        : m_fd(file.descriptor()), m_size(file.length().value_or(0)), m_buffer(std::make_unique_for_overwrite<std::uint8_t[]>(kChunk))
    {
    }

    std::uint64_t size() const { return m_size; }
    int fd() const { return m_fd; }

    // The next header at or after `from`, with its position.
    std::optional<std::pair<std::uint64_t, PacketHeader>> next(std::uint64_t from)
    {
        for (std::optional<std::uint64_t> at = findMagic(from); at; at = findMagic(*at + 1)) {
            std::array<std::uint8_t, kHeaderSize> bytes{};
            if (*at + kHeaderSize > m_size || !ReadExactly(m_fd, bytes.data(), bytes.size(), *at))
                return std::nullopt;
            const std::optional<PacketHeader> header = DecodeHeader(bytes);
            if (header && header->length <= m_size - *at)
                return std::pair{*at, *header};
        }
        return std::nullopt;
    }

    // The bytes of a packet of at most kLargestCriticalPacket bytes whose MD5 holds; empty otherwise.
    std::optional<std::vector<std::uint8_t>> verifiedPacket(std::uint64_t at, const PacketHeader& header)
    {
        if (header.length > kLargestCriticalPacket)
            return std::nullopt;
        std::vector<std::uint8_t> packet(static_cast<std::size_t>(header.length));
        if (!ReadExactly(m_fd, packet.data(), packet.size(), at) ||
            Md5Of(packet.data() + 32, packet.size() - 32) != header.hash)
            return std::nullopt;
        return packet;
    }

    // Whether the packet's MD5 holds, reading it in chunks.
    bool hashHolds(std::uint64_t at, const PacketHeader& header)
    {
        Md5 md5;
        for (std::uint64_t done = 32; done < header.length;) {
            const auto now = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, header.length - done));
            if (!ReadExactly(m_fd, m_buffer.get(), now, at + done))
                return false;
            md5.add(m_buffer.get(), now);
            done += now;
        }
        return md5.finish() == header.hash;
    }

private:
    std::optional<std::uint64_t> findMagic(std::uint64_t from)
    {
        while (from + kMagic.size() <= m_size) {
            const auto now = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, m_size - from));
            if (!ReadExactly(m_fd, m_buffer.get(), now, from))
                return std::nullopt;
            const std::uint8_t* begin = m_buffer.get();
            const std::uint8_t* end = begin + now;
            const std::uint8_t* hit = std::search(begin, end, kMagic.begin(), kMagic.end());
            if (hit != end)
                return from + static_cast<std::uint64_t>(hit - begin);
            if (now < kMagic.size())
                return std::nullopt;
            from += now - (kMagic.size() - 1); // a magic across the chunk's end is found in the next chunk
        }
        return std::nullopt;
    }

    int m_fd;
    std::uint64_t m_size;
    std::unique_ptr<std::uint8_t[]> m_buffer;
};

} // namespace

std::optional<MainFound> FindMainPacket(const platform::File& file)
{
    PacketWalk walk(file);
    for (auto found = walk.next(0); found; found = walk.next(found->first + kMagic.size())) {
        const auto& [at, header] = *found;
        if (header.type != PacketType::Main)
            continue;
        const std::optional<std::vector<std::uint8_t>> packet = walk.verifiedPacket(at, header);
        if (!packet)
            continue;
        const std::span<const std::uint8_t> body(packet->data() + kHeaderSize, packet->size() - kHeaderSize);
        std::optional<MainBody> main = DecodeMain(body);
        if (main && Md5Of(body.data(), body.size()) == header.setId)
            return MainFound{header.setId, std::move(*main)};
    }
    return std::nullopt;
}

void CollectPackets(const platform::File& file, std::size_t fileNumber, RecoveryData& data)
{
    if (!data.setId)
        return;
    std::map<FileId, std::size_t> wanted;
    for (std::size_t i = 0; i < data.described.size(); ++i)
        wanted.emplace(data.described[i].id, i);
    std::set<std::uint32_t> exponents;
    for (const RecoverySliceRef& slice : data.recoverySlices)
        exponents.insert(slice.exponent);

    PacketWalk walk(file);
    std::uint64_t from = 0;
    for (auto found = walk.next(from); found; found = walk.next(from)) {
        const auto [at, header] = *found;
        from = at + kMagic.size(); // unless the packet holds: then past it
        if (header.setId != *data.setId)
            continue;
        if (header.type == PacketType::RecoverySlice) {
            if (header.length != kRecoverySliceLead + data.sliceSize || !walk.hashHolds(at, header)) {
                ++data.passedOver;
                continue;
            }
            std::array<std::uint8_t, 4> exponentBytes{};
            ReadExactly(walk.fd(), exponentBytes.data(), 4, at + kHeaderSize);
            const std::uint32_t exponent = std::uint32_t{exponentBytes[0]} | std::uint32_t{exponentBytes[1]} << 8 |
                                           std::uint32_t{exponentBytes[2]} << 16 | std::uint32_t{exponentBytes[3]} << 24;
            if (exponent < kMostRecoverySlices && exponents.insert(exponent).second)
                data.recoverySlices.push_back({fileNumber, at + kRecoverySliceLead, exponent});
            from = at + header.length;
            continue;
        }
        if (header.type != PacketType::FileDescription && header.type != PacketType::SliceChecksums) {
            if (header.type != PacketType::Other && header.length <= kLargestCriticalPacket)
                from = at + header.length;
            continue;
        }
        const std::optional<std::vector<std::uint8_t>> packet = walk.verifiedPacket(at, header);
        if (!packet) {
            ++data.passedOver;
            continue;
        }
        from = at + header.length;
        const std::span<const std::uint8_t> body(packet->data() + kHeaderSize, packet->size() - kHeaderSize);
        if (header.type == PacketType::FileDescription) {
            std::optional<FileDescriptionBody> description = DecodeFileDescription(body);
            const auto slot = description ? wanted.find(description->id) : wanted.end();
            if (slot == wanted.end()) {
                ++data.passedOver;
                continue;
            }
            DescribedFile& described = data.described[slot->second];
            if (!described.description)
                described.description = std::move(*description);
        } else {
            std::optional<SliceChecksumsBody> checksums = DecodeSliceChecksums(body);
            if (!checksums || !wanted.contains(checksums->id)) {
                ++data.passedOver;
                continue;
            }
            DescribedFile& described = data.described[wanted.at(checksums->id)];
            if (!described.checksums)
                described.checksums = std::move(checksums->slices);
        }
    }
}

RecoveryData ReadRecoveryFiles(const platform::Folder& folder, const std::string& baseName, unsigned workers)
{
    RecoveryData data;
    std::vector<std::string> names;
    folder.list([&](std::string_view name) {
        if (IsRecoveryFileName(baseName, name))
            names.emplace_back(name);
    });
    std::sort(names.begin(), names.end());
    const std::string index = IndexFileName(baseName);
    std::stable_partition(names.begin(), names.end(), [&](const std::string& name) { return name == index; });
    for (const std::string& name : names) {
        platform::File file = folder.openForReading(name);
        const std::optional<platform::FileInfo> info = file.isOpen() ? file.status() : std::nullopt;
        if (!info || !info->isRegular)
            continue;
        data.fileNames.push_back(name);
        data.files.push_back(std::move(file));
    }
    std::optional<MainFound> main;
    for (const platform::File& file : data.files) {
        if ((main = FindMainPacket(file)))
            break;
    }
    if (!main)
        return data;
    data.setId = main->setId;
    data.sliceSize = main->main.sliceSize;
    for (const FileId& id : main->main.recoveryFiles)
        data.described.push_back({id, std::nullopt, std::nullopt});

    // Each file on its own thread; the first copy of each packet, in the files' order, is the one kept.
    std::vector<RecoveryData> parts(data.files.size());
    ParallelFor(data.files.size(), workers, [&](std::size_t f) {
        parts[f].setId = data.setId;
        parts[f].sliceSize = data.sliceSize;
        parts[f].described = data.described;
        CollectPackets(data.files[f], f, parts[f]);
    });
    std::set<std::uint32_t> exponents;
    for (RecoveryData& part : parts) {
        data.passedOver += part.passedOver;
        for (std::size_t i = 0; i < data.described.size(); ++i) {
            DescribedFile& described = data.described[i];
            if (!described.description && part.described[i].description)
                described.description = std::move(part.described[i].description);
        }
        for (const RecoverySliceRef& slice : part.recoverySlices) {
            if (exponents.insert(slice.exponent).second)
                data.recoverySlices.push_back(slice);
        }
    }
    // Checksums from any file, as long as they cover exactly the slices of the description kept.
    for (std::size_t i = 0; i < data.described.size(); ++i) {
        DescribedFile& described = data.described[i];
        if (!described.description)
            continue;
        const std::uint64_t expected = (described.description->length + data.sliceSize - 1) / data.sliceSize;
        for (RecoveryData& part : parts) {
            auto& slices = part.described[i].checksums;
            if (!described.checksums && slices && slices->size() == expected)
                described.checksums = std::move(slices);
        }
    }
    return data;
}

} // namespace pelk::recovery
