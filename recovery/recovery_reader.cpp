#include "recovery_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "parallel.h"
#include "platform/descriptor.h"
#include "platform/interruption.h"
#include "recovery_maker.h"

namespace pelk::recovery {
namespace {

constexpr std::size_t kChunk = std::size_t{256} << 10;
// The magic is searched for in a window that starts small, since a packet usually begins where the last ended.
constexpr std::size_t kFirstWindow = 4096;

bool ReadExactly(int fd, std::uint8_t* into, std::size_t count, std::uint64_t offset)
{
    return platform::ReadFullyAt(fd, into, count, offset).bytes == count;
}

// Walks the packets of one file: at each position a header is tried; where there is none, or the packet
// turns out damaged, the walk goes on at the next magic sequence.
class PacketWalk {
public:
    // Keeps the descriptor but not the file, which must stay open for the walk. An unknown length
    // counts as zero, so nothing is found. The single buffer means one thread per walk.
    explicit PacketWalk(const platform::File& file)
        : m_fd(file.descriptor()), m_size(file.length().value_or(0)), m_buffer(std::make_unique_for_overwrite<std::uint8_t[]>(kChunk))
    {
    }

    std::uint64_t size() const { return m_size; }
    int fd() const { return m_fd; }

    // The next header at or after `from`, with its position.
    std::optional<std::pair<std::uint64_t, PacketHeader>> next(std::uint64_t from)
    {
        // After a false hit the search goes on one byte further, so a real magic close behind is
        // still seen.
        for (std::optional<std::uint64_t> at = findMagic(from); at; at = findMagic(*at + 1)) {
            std::array<std::uint8_t, kHeaderSize> bytes{};
            if (*at + kHeaderSize > m_size || !ReadExactly(m_fd, bytes.data(), bytes.size(), *at))
                return std::nullopt;
            const std::optional<PacketHeader> header = DecodeHeader(bytes);
            // Compared by subtraction, since the length comes from the file and adding it to the
            // position could wrap.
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
        // The hash covers everything from byte 32 on, the part after the magic, the length and the
        // hash itself.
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
            if (platform::InterruptingSignal() != 0)
                return false;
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
        for (std::size_t window = kFirstWindow; from + kMagic.size() <= m_size; window = std::min(2 * window, kChunk)) {
            // A hole holds only zeros, never a packet; a signal ends the walk.
            from = platform::NextDataAt(m_fd, from, m_size);
            if (from + kMagic.size() > m_size || platform::InterruptingSignal() != 0)
                return std::nullopt;
            const auto now = static_cast<std::size_t>(std::min<std::uint64_t>(window, m_size - from));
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
    // Resumes behind the magic, not behind the packet, because the length in a header that has not
    // been verified may be wrong.
    for (auto found = walk.next(0); found; found = walk.next(found->first + kMagic.size())) {
        const auto& [at, header] = *found;
        if (header.type != PacketType::Main)
            continue;
        const std::optional<std::vector<std::uint8_t>> packet = walk.verifiedPacket(at, header);
        if (!packet)
            continue;
        const std::span<const std::uint8_t> body(packet->data() + kHeaderSize, packet->size() - kHeaderSize);
        std::optional<MainBody> main = DecodeMain(body);
        // The packet's own hash shows that it is intact; this second one ties the set id to the
        // list of files, the way MakeRecoveryFiles derives it.
        if (main && Md5Of(body.data(), body.size()) == header.setId)
            return MainFound{header.setId, std::move(*main)};
    }
    return std::nullopt;
}

namespace {

using IdIndex = std::map<FileId, std::size_t>;

IdIndex IndexOfIds(const std::vector<DescribedFile>& described)
{
    IdIndex wanted;
    for (std::size_t i = 0; i < described.size(); ++i)
        wanted.emplace(described[i].id, i);
    return wanted;
}

// Walks one file's packets of the set `setId`, handing each good one on: onSlice(offset of its data,
// exponent), onDescription(index, body), onChecksums(index, slices); counts the refused ones in `passedOver`.
template <typename OnSlice, typename OnDescription, typename OnChecksums>
void WalkSetPackets(const platform::File& file, const SetId& setId, std::uint64_t sliceSize, const IdIndex& wanted,
                    std::uint64_t& passedOver, OnSlice&& onSlice, OnDescription&& onDescription,
                    OnChecksums&& onChecksums)
{
    PacketWalk walk(file);
    std::uint64_t from = 0;
    for (auto found = walk.next(from); found; found = walk.next(from)) {
        const auto [at, header] = *found;
        from = at + kMagic.size(); // unless the packet holds: then past it
        // Packets of another set are not counted as passed over; the count is for damaged or
        // unusable ones of this set.
        if (header.setId != setId)
            continue;
        if (header.type == PacketType::RecoverySlice) {
            // The length is compared first, so a packet cut to another slice size is refused
            // without reading its data.
            if (header.length != kRecoverySliceLead + sliceSize || !walk.hashHolds(at, header)) {
                ++passedOver;
                continue;
            }
            std::array<std::uint8_t, 4> exponentBytes{};
            ReadExactly(walk.fd(), exponentBytes.data(), 4, at + kHeaderSize);
            // Least significant byte first: 0x2C, 0x01, 0, 0 is 44 + 256 = 300.
            const std::uint32_t exponent = std::uint32_t{exponentBytes[0]} | std::uint32_t{exponentBytes[1]} << 8 |
                                           std::uint32_t{exponentBytes[2]} << 16 | std::uint32_t{exponentBytes[3]} << 24;
            // An exponent beyond the limit is dropped without being counted, and the walk still
            // steps over the whole packet, whose hash held.
            if (exponent < kMostRecoverySlices)
                onSlice(at + kRecoverySliceLead, exponent);
            from = at + header.length;
            continue;
        }
        if (header.type != PacketType::FileDescription && header.type != PacketType::SliceChecksums) {
            // The other known types bring nothing to this walk and are stepped over by the length
            // in their header; an unknown type or a larger length moves it past the magic only.
            if (header.type != PacketType::Other && header.length <= kLargestCriticalPacket)
                from = at + header.length;
            continue;
        }
        const std::optional<std::vector<std::uint8_t>> packet = walk.verifiedPacket(at, header);
        // from still points just behind the magic, so a good packet that starts inside the length
        // a damaged one claims is found.
        if (!packet) {
            ++passedOver;
            continue;
        }
        from = at + header.length;
        const std::span<const std::uint8_t> body(packet->data() + kHeaderSize, packet->size() - kHeaderSize);
        if (header.type == PacketType::FileDescription) {
            std::optional<FileDescriptionBody> description = DecodeFileDescription(body);
            // A body that does not decode and an id outside the set both end as wanted.end(), so
            // one test refuses either.
            const auto slot = description ? wanted.find(description->id) : wanted.end();
            if (slot == wanted.end()) {
                ++passedOver;
                continue;
            }
            onDescription(slot->second, std::move(*description));
        } else {
            std::optional<SliceChecksumsBody> checksums = DecodeSliceChecksums(body);
            const auto slot = checksums ? wanted.find(checksums->id) : wanted.end();
            if (slot == wanted.end()) {
                ++passedOver;
                continue;
            }
            onChecksums(slot->second, std::move(checksums->slices));
        }
    }
}

// What the files read on several threads have given so far, each packet the first copy in the files' order:
// one description and, normally, one list of checksums per file of the set, however many files repeat them.
class Collection {
public:
    // Sizes its tables by data.described, so that list must be complete beforehand and keep its
    // length while the collection is in use.
    explicit Collection(RecoveryData& data)
        : m_data(data), m_descriptionFile(data.described.size(), kNone), m_checksums(data.described.size())
    {
    }

    void description(std::size_t index, std::size_t file, FileDescriptionBody&& description)
    {
        const std::lock_guard lock(m_mutex);
        // The lowest file number wins whatever order the threads arrive in. kNone is the largest
        // value, so a first description passes.
        if (file >= m_descriptionFile[index]) // within a file the first copy is kept
            return;
        m_descriptionFile[index] = file;
        m_data.described[index].description = std::move(description);
        // Must follow the assignment, because expected reads the description just stored.
        std::erase_if(m_checksums[index],
                      [&](const Candidate& candidate) { return candidate.slices.size() != expected(index); });
    }

    // The first checksums of a file in that file: they count only where their number of slices is the one
    // the description gives, which the id fixes, so that other ones are dropped once it is known.
    void checksums(std::size_t index, std::size_t file, std::vector<SliceChecksum>&& slices)
    {
        const std::lock_guard lock(m_mutex);
        if (m_descriptionFile[index] != kNone && slices.size() != expected(index))
            return;
        std::vector<Candidate>& candidates = m_checksums[index];
        // Without a description a list cannot be judged yet, so one per slice count waits. Among
        // equal counts the lower file number replaces the higher, which keeps the result
        // independent of thread timing.
        const auto same = std::find_if(candidates.begin(), candidates.end(),
                                       [&](const Candidate& c) { return c.slices.size() == slices.size(); });
        if (same == candidates.end())
            candidates.push_back({file, std::move(slices)});
        else if (file < same->file)
            *same = {file, std::move(slices)};
    }

    // Every checksum list that matches its description, into the data.
    void finish()
    {
        // Takes no lock, so it may run only after the threads are done. A file without a
        // description gets no checksums, as nothing confirms their number.
        for (std::size_t i = 0; i < m_checksums.size(); ++i) {
            if (!m_data.described[i].description)
                continue;
            for (Candidate& candidate : m_checksums[i]) {
                if (candidate.slices.size() == expected(i))
                    m_data.described[i].checksums = std::move(candidate.slices);
            }
        }
    }

private:
    static constexpr std::size_t kNone = SIZE_MAX;
    struct Candidate {
        std::size_t file;
        std::vector<SliceChecksum> slices;
    };

    // The description must be present. A length of 1,000 and a slice size of 300 give (1,000 +
    // 299) / 300 = 4, so a list of 3 checksums is dropped.
    std::uint64_t expected(std::size_t index) const
    {
        return (m_data.described[index].description->length + m_data.sliceSize - 1) / m_data.sliceSize;
    }

    std::mutex m_mutex;
    RecoveryData& m_data;
    std::vector<std::size_t> m_descriptionFile;
    std::vector<std::vector<Candidate>> m_checksums; // at most one per count of slices
};

} // namespace

namespace {

// The files `names` of `folder`, in that order.
RecoveryData ReadFiles(const platform::Folder& folder, const std::vector<std::string>& names, unsigned workers,
                       std::uint64_t mostSliceSize)
{
    std::vector<NamedRecoveryFile> files;
    for (const std::string& name : names)
        files.push_back({name, folder.openForReading(name)});
    return ReadRecoveryFiles(std::move(files), workers, mostSliceSize);
}

} // namespace

RecoveryData ReadRecoveryFiles(std::vector<NamedRecoveryFile> files, unsigned workers, std::uint64_t mostSliceSize)
{
    RecoveryData data;
    for (NamedRecoveryFile& named : files) {
        const std::optional<platform::FileInfo> info = named.file.isOpen() ? named.file.status() : std::nullopt;
        if (!info || !info->isRegular)
            continue;
        data.fileNames.push_back(std::move(named.name));
        data.files.push_back(std::move(named.file));
    }
    if (!data.files.empty() && !Md5Available()) {
        data.unreadable = true;
        return data;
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
    if (data.sliceSize > mostSliceSize)
        return data; // its slices would cost more to check than the files they stand for hold

    // Each file on its own thread; the first copy of each packet, in the files' order, is the one kept.
    const IdIndex wanted = IndexOfIds(data.described);
    Collection collection(data);
    std::vector<std::vector<RecoverySliceRef>> slices(data.files.size());
    std::vector<std::uint64_t> passedOver(data.files.size(), 0);
    ParallelFor(data.files.size(), workers, [&](std::size_t f) {
        std::set<std::uint32_t> exponents;
        std::vector<bool> checksumsSeen(data.described.size(), false);
        WalkSetPackets(
            data.files[f], *data.setId, data.sliceSize, wanted, passedOver[f],
            [&](std::uint64_t offset, std::uint32_t exponent) {
                if (exponents.insert(exponent).second)
                    slices[f].push_back({f, offset, exponent});
            },
            [&](std::size_t described, FileDescriptionBody&& description) {
                collection.description(described, f, std::move(description));
            },
            [&](std::size_t described, std::vector<SliceChecksum>&& found) {
                if (!checksumsSeen[described]) {
                    checksumsSeen[described] = true;
                    collection.checksums(described, f, std::move(found));
                }
            });
    });
    collection.finish();
    std::set<std::uint32_t> exponents;
    for (std::size_t f = 0; f < data.files.size(); ++f) {
        data.passedOver += passedOver[f];
        for (const RecoverySliceRef& slice : slices[f]) {
            if (exponents.insert(slice.exponent).second)
                data.recoverySlices.push_back(slice);
        }
    }
    return data;
}

RecoveryData ReadRecoveryFiles(const platform::Folder& folder, const std::string& baseName, unsigned workers,
                               std::uint64_t mostSliceSize)
{
    std::vector<std::string> names;
    folder.list([&](std::string_view name) {
        if (IsRecoveryFileName(baseName, name))
            names.emplace_back(name);
    });
    std::sort(names.begin(), names.end());
    const std::string index = IndexFileName(baseName);
    std::stable_partition(names.begin(), names.end(), [&](const std::string& name) { return name == index; });
    return ReadFiles(folder, names, workers, mostSliceSize);
}

RecoveryData ReadIndexFile(const platform::Folder& folder, const std::string& baseName)
{
    return ReadFiles(folder, {IndexFileName(baseName)}, 1, kLargestSliceSize);
}

} // namespace pelk::recovery
