#include "recovery_maker.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "md5_lanes.h"
#include "packets.h"
#include "parallel.h"
#include "platform/descriptor.h"
#include "platform/interruption.h"
#include "slice_checksums.h"
#include "slice_coder.h"

namespace pelk::recovery {
namespace {

constexpr std::uint32_t kSlicesPerPiece = 8;
constexpr std::string_view kCreator = "PELK";

// Division rounded up, so a last partial slice counts: 100 bytes in slices of 40 give (100 + 39) /
// 40 = 3. An empty piece has none, and sliceSize must not be zero.
std::uint64_t Slices(std::uint64_t length, std::uint64_t sliceSize)
{
    return (length + sliceSize - 1) / sliceSize;
}

// Bytes of the index: main, a description and checksum packet per piece, creator.
std::uint64_t IndexSize(std::span<const ProtectedFile> pieces, std::uint64_t sliceSize)
{
    // This sum has to match what MakeRecoveryFiles encodes, since it decides whether an index copy
    // fits in a volume. The main body grows by one 16-byte id per piece: two pieces make 12 + 32 =
    // 44 bytes after the header.
    std::uint64_t size = kHeaderSize + 12 + 16 * pieces.size();
    for (const ProtectedFile& piece : pieces) {
        size += kHeaderSize + 56 + PaddedLength(piece.name.size());
        size += kHeaderSize + 16 + 20 * Slices(piece.length, sliceSize);
    }
    return size + kHeaderSize + PaddedLength(kCreator.size());
}

unsigned Digits(std::uint32_t value)
{
    unsigned digits = 1;
    for (; value >= 10; value /= 10)
        ++digits;
    return digits;
}

std::string Padded(std::uint32_t value, unsigned digits)
{
    std::string text = std::to_string(value);
    return std::string(digits > text.size() ? digits - text.size() : 0, '0') + text;
}

bool WriteAt(int fd, const void* bytes, std::size_t count, std::uint64_t offset)
{
    return platform::WriteFullyAt(fd, bytes, count, offset).bytes == count;
}

// Where a recovery slice packet goes in its volume.
struct Slot {
    int fd;
    std::uint64_t leadOffset;
    std::uint32_t exponent;
    const std::string* volume;
};

// The packet hashes of the slots' slices, read back from their volumes in step; errors[i] is set where slot
// i's read failed.
std::vector<Md5Digest> HashRecoverySlices(const SetId& setId, std::span<const Slot> slots, std::uint64_t sliceSize,
                                          std::span<int> errors)
{
    constexpr std::size_t kChunk = std::size_t{32} << 10;
    Md5Lanes md5(slots.size());
    std::vector<std::string> starts;
    std::vector<const std::uint8_t*> at;
    for (const Slot& slot : slots)
        starts.push_back(RecoverySliceHashStart(setId, slot.exponent));
    for (const std::string& start : starts)
        at.push_back(reinterpret_cast<const std::uint8_t*>(start.data()));
    md5.add(at, starts.front().size());
    const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(kChunk * slots.size());
    for (std::uint64_t done = 0; done < sliceSize;) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, sliceSize - done));
        for (std::size_t i = 0; i < slots.size(); ++i) {
            at[i] = buffer.get() + i * kChunk;
            if (errors[i] != 0)
                continue; // its hash is dropped
            const std::uint64_t from = slots[i].leadOffset + kRecoverySliceLead + done;
            const platform::Moved read = platform::ReadFullyAt(slots[i].fd, buffer.get() + i * kChunk, want, from);
            if (read.bytes != want)
                errors[i] = read.error != 0 ? read.error : EIO;
        }
        md5.add(at, want);
        done += want;
    }
    return md5.finish();
}

} // namespace

std::string IndexFileName(const std::string& baseName)
{
    return baseName + ".par2";
}

bool IsRecoveryFileName(const std::string& baseName, std::string_view name)
{
    if (name == IndexFileName(baseName))
        return true;
    const std::string lead = baseName + ".vol";
    constexpr std::string_view kEnd = ".par2";
    // The length test comes first: it demands at least one character between lead and end, and it
    // keeps the substr position below from wrapping on a short name.
    if (name.size() <= lead.size() + kEnd.size() || name.substr(0, lead.size()) != lead ||
        name.substr(name.size() - kEnd.size()) != kEnd)
        return false;
    const std::string_view middle = name.substr(lead.size(), name.size() - lead.size() - kEnd.size());
    // Splits at the first plus, so a second one lands in the right half and fails the digit test:
    // vol0+1+2 is refused.
    const auto plus = middle.find('+');
    const auto digits = [](std::string_view text) {
        return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    return plus != std::string_view::npos && digits(middle.substr(0, plus)) && digits(middle.substr(plus + 1));
}

std::variant<RecoveryPlan, PlanRefusal> PlanRecovery(const std::string& baseName,
                                                     std::span<const ProtectedFile> pieces,
                                                     std::uint64_t pieceSize, std::uint32_t recoveryPieces)
{
    const auto inputSlicesAt = [&](std::uint64_t sliceSize) {
        std::uint64_t slices = 0;
        for (const ProtectedFile& piece : pieces)
            slices += Slices(piece.length, sliceSize);
        return slices;
    };
    const auto sliceSizeFor = [&](std::uint64_t perPiece) { return PaddedLength((pieceSize + perPiece - 1) / perPiece); };
    std::uint64_t perPiece = kSlicesPerPiece;
    while (perPiece > 2 && inputSlicesAt(sliceSizeFor(perPiece)) > kMostInputSlices)
        --perPiece; // fewer slices per piece where the set would pass the count the constants allow
    const std::uint64_t sliceSize = sliceSizeFor(perPiece);
    if (inputSlicesAt(sliceSize) > kMostInputSlices)
        return PlanRefusal::TooManyPieces;
    const std::uint64_t recoverySlices = Slices(pieceSize, sliceSize) * recoveryPieces;
    if (recoverySlices > kMostRecoverySlices)
        return PlanRefusal::TooManyPieces;

    RecoveryPlan plan;
    plan.indexName = IndexFileName(baseName);
    plan.sliceSize = sliceSize;
    plan.inputSlices = static_cast<std::uint32_t>(inputSlicesAt(sliceSize));
    plan.recoverySlices = static_cast<std::uint32_t>(recoverySlices);
    plan.indexSize = IndexSize(pieces, sliceSize);
    // Every volume carries the index, so that any one of them can rebuild what its slices cover. Where the
    // index takes at most half a piece, a volume holds the slices that fit beside it in a piece; where it
    // takes more, about as many bytes of slices as the index, so that copies of the index stay at most
    // half of what the volumes hold.
    const std::uint64_t unit = kRecoverySliceLead + sliceSize;
    const std::uint64_t fit = plan.indexSize * 2 <= pieceSize ? (pieceSize - plan.indexSize) / unit
                                                              : std::max<std::uint64_t>(1, plan.indexSize / unit);

    // As many volumes as the fit asks for, the slices spread evenly over them.
    const auto volumes = static_cast<std::uint32_t>((plan.recoverySlices + fit - 1) / fit);
    const std::uint32_t base = plan.recoverySlices / volumes;
    const std::uint32_t extra = plan.recoverySlices % volumes;
    std::uint32_t first = 0;
    for (std::uint32_t v = 0; v < volumes; ++v) {
        const std::uint32_t count = base + (v < extra ? 1 : 0);
        plan.volumes.push_back({first, count, {}});
        first += count;
    }
    // Named as par2 names its volumes: the first exponent as wide as the total, the count as the largest.
    const unsigned firstDigits = Digits(plan.recoverySlices);
    const unsigned countDigits = Digits(base + (extra > 0 ? 1 : 0));
    for (VolumePlan& volume : plan.volumes)
        volume.name = baseName + ".vol" + Padded(volume.firstExponent, firstDigits) + "+" +
                      Padded(volume.count, countDigits) + ".par2";
    return plan;
}

namespace {

MakingOutcome Failed(MakingOutcome::Status status, const std::string& file, int error)
{
    MakingOutcome failure;
    failure.status = status;
    failure.file = file;
    failure.errorCode = error;
    return failure;
}

// The index's packets (main, each piece's description and slice checksums, creator), in the order of the
// file ids, which the main packet lists sorted and the slices are numbered by: `order` gets that order.
std::string EncodeIndex(std::span<const ProtectedFile> pieces, const std::vector<FileChecksums>& checksums,
                        const RecoveryPlan& plan, std::vector<std::size_t>& order, SetId& setId)
{
    std::vector<FileDescriptionBody> descriptions;
    for (std::size_t p = 0; p < pieces.size(); ++p)
        descriptions.push_back({MakeFileId(checksums[p].md5Of16k, pieces[p].length, pieces[p].name),
                                checksums[p].md5, checksums[p].md5Of16k, pieces[p].length, pieces[p].name});
    order.resize(pieces.size());
    for (std::size_t p = 0; p < order.size(); ++p)
        order[p] = p;
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return IdPrecedes(descriptions[a].id, descriptions[b].id); });
    MainBody main;
    main.sliceSize = plan.sliceSize;
    for (const std::size_t p : order)
        main.recoveryFiles.push_back(descriptions[p].id);
    const std::string mainBody = EncodeMainBody(main);
    setId = Md5Of(mainBody);
    std::string index;
    index.reserve(static_cast<std::size_t>(plan.indexSize)); // grown by doubling it would take twice its size
    index += EncodePacket(setId, PacketType::Main, mainBody);
    for (const std::size_t p : order) {
        index += EncodePacket(setId, PacketType::FileDescription, EncodeFileDescriptionBody(descriptions[p]));
        index += EncodePacket(setId, PacketType::SliceChecksums,
                              EncodeSliceChecksumsBody({descriptions[p].id, checksums[p].slices}));
    }
    index += EncodePacket(setId, PacketType::Creator, EncodeCreatorBody(kCreator));
    return index;
}

// The recovery slices coded into the volumes' files (in `outcome`), each at its place behind room for its
// lead; `slots` gets where each lead goes. A failure, or none.
std::optional<MakingOutcome> CodeVolumes(std::span<const ProtectedFile> pieces, const RecoveryPlan& plan,
                                         const std::vector<std::size_t>& order, MakingOutcome& outcome,
                                         std::vector<Slot>& slots, unsigned workers)
{
    std::vector<SliceTarget> targets;
    for (std::size_t v = 0; v < plan.volumes.size(); ++v) {
        const int fd = outcome.files[v].file.file().descriptor();
        for (std::uint32_t i = 0; i < plan.volumes[v].count; ++i) {
            const std::uint64_t lead = std::uint64_t{i} * (kRecoverySliceLead + plan.sliceSize);
            slots.push_back({fd, lead, plan.volumes[v].firstExponent + i, &plan.volumes[v].name});
            targets.push_back({fd, lead + kRecoverySliceLead, plan.sliceSize});
        }
    }
    std::vector<SliceSource> sources;
    for (const std::size_t p : order) {
        for (std::uint64_t offset = 0; offset < pieces[p].length; offset += plan.sliceSize)
            sources.push_back({pieces[p].fd, pieces[p].offset + offset, std::min(plan.sliceSize, pieces[p].length - offset)});
    }
    const std::vector<Gf16> constants = InputSliceConstants(static_cast<std::uint32_t>(sources.size()));
    std::vector<std::uint32_t> exponents;
    exponents.reserve(slots.size());
    for (const Slot& slot : slots)
        exponents.push_back(slot.exponent);
    // The factors are powers computed where they are used: as a matrix they would take 2 bytes for every
    // recovery slice and input slice (18 MB for 300 recovery slices of 30,000).
    const CodingOutcome coded =
        CodeSlices(sources, targets, RecoveryFactors(constants, exponents), plan.sliceSize, workers);
    if (coded.status == CodingOutcome::Status::Interrupted)
        return Failed(MakingOutcome::Status::Interrupted, {}, 0);
    if (coded.status == CodingOutcome::Status::WriteFailed)
        return Failed(MakingOutcome::Status::WriteFailed, plan.volumes.front().name, coded.errorCode);
    if (coded.status != CodingOutcome::Status::Done) {
        std::size_t first = 0;
        for (const std::size_t p : order) { // the piece the failed slice belongs to
            const std::uint64_t count = Slices(pieces[p].length, plan.sliceSize);
            if (coded.failedSource < first + count)
                return Failed(MakingOutcome::Status::ReadFailed, pieces[p].name, coded.errorCode);
            first += count;
        }
        return Failed(MakingOutcome::Status::ReadFailed, {}, coded.errorCode);
    }
    return std::nullopt;
}

// Each packet's hash covers its slice: reads back what was written, several slices side by side, then
// writes the leads. A failure, or none.
std::optional<MakingOutcome> WriteLeads(const std::vector<Slot>& slots, const SetId& setId, const RecoveryPlan& plan,
                                        unsigned workers)
{
    std::vector<int> errors(slots.size(), 0);
    const std::size_t group =
        std::clamp<std::size_t>((slots.size() + workers - 1) / std::max(1u, workers), 1, Md5WidestLanes());
    ParallelFor((slots.size() + group - 1) / group, workers, [&](std::size_t g) {
        const std::span<const Slot> members =
            std::span<const Slot>(slots).subspan(g * group, std::min(group, slots.size() - g * group));
        const std::vector<Md5Digest> hashes =
            HashRecoverySlices(setId, members, plan.sliceSize, std::span(errors).subspan(g * group, members.size()));
        for (std::size_t i = 0; i < members.size(); ++i) {
            const Slot& slot = members[i];
            if (errors[g * group + i] != 0)
                continue;
            const auto lead = EncodeRecoverySliceLead(setId, slot.exponent, plan.sliceSize, hashes[i]);
            if (!WriteAt(slot.fd, lead.data(), lead.size(), slot.leadOffset))
                errors[g * group + i] = errno;
        }
    });
    for (std::size_t t = 0; t < slots.size(); ++t) {
        if (errors[t] != 0)
            return Failed(MakingOutcome::Status::WriteFailed, *slots[t].volume, errors[t]);
    }
    return std::nullopt;
}

} // namespace

MakingOutcome MakeRecoveryFiles(const platform::Folder& folder, std::span<const ProtectedFile> pieces,
                                const RecoveryPlan& plan, mode_t permissions, unsigned workers)
{
    std::vector<OpenInput> inputs;
    for (const ProtectedFile& piece : pieces)
        inputs.push_back({piece.fd, piece.length, piece.offset});
    const std::vector<FileChecksums> checksums = ComputeChecksums(inputs, plan.sliceSize, workers);
    if (platform::InterruptingSignal() != 0) // the checksums stopped short
        return Failed(MakingOutcome::Status::Interrupted, {}, 0);
    for (std::size_t p = 0; p < pieces.size(); ++p) {
        if (checksums[p].readFailed)
            return Failed(MakingOutcome::Status::ReadFailed, pieces[p].name, checksums[p].errorCode);
    }
    std::vector<std::size_t> order;
    SetId setId{};
    const std::string index = EncodeIndex(pieces, checksums, plan, order, setId);

    // Each volume: its recovery slice packets, then the index copy.
    MakingOutcome outcome;
    for (const VolumePlan& volume : plan.volumes) {
        // Under a hidden name made from its own where it needs one, which the next run removes if this one
        // is killed.
        platform::PendingFile file = platform::PendingFile::Create(
            folder, platform::WithoutExecute(permissions), platform::PendingFile::Access::ReadWrite, volume.name);
        if (!file.isOpen())
            return Failed(MakingOutcome::Status::WriteFailed, volume.name, file.errorCode());
        outcome.files.push_back({volume.name, std::move(file)});
    }
    std::vector<Slot> slots;
    if (std::optional<MakingOutcome> failed = CodeVolumes(pieces, plan, order, outcome, slots, workers))
        return std::move(*failed);
    if (std::optional<MakingOutcome> failed = WriteLeads(slots, setId, plan, workers))
        return std::move(*failed);
    for (std::size_t v = 0; v < plan.volumes.size(); ++v) {
        const std::uint64_t end = std::uint64_t{plan.volumes[v].count} * (kRecoverySliceLead + plan.sliceSize);
        if (!WriteAt(outcome.files[v].file.file().descriptor(), index.data(), index.size(), end))
            return Failed(MakingOutcome::Status::WriteFailed, plan.volumes[v].name, errno);
    }
    platform::PendingFile indexFile = platform::PendingFile::Create(
        folder, platform::WithoutExecute(permissions), platform::PendingFile::Access::WriteOnly, plan.indexName);
    if (!indexFile.isOpen() || indexFile.file().writeFully(index.data(), index.size()).bytes != index.size())
        return Failed(MakingOutcome::Status::WriteFailed, plan.indexName,
                      indexFile.isOpen() ? errno : indexFile.errorCode());
    outcome.files.push_back({plan.indexName, std::move(indexFile)});
    return outcome;
}

} // namespace pelk::recovery
