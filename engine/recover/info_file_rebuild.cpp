#include "engine/recover/info_file_rebuild.h"

#include <algorithm>
#include <memory>

#include "engine/recover/recovery_state.h"
#include "platform/descriptor.h"
#include "platform/processors.h"
#include "recovery/md5.h"
#include "recovery/recovery_reader.h"

namespace pelk {
namespace {

// An info file is two short lines; anything this long under its name is not the one described.
constexpr std::uint64_t kLongestInfoFile = std::uint64_t{1} << 20;

const recovery::FileDescriptionBody* Description(const recovery::RecoveryData& data, const std::string& name)
{
    for (const recovery::DescribedFile& file : data.described) {
        if (file.description && file.description->name == name)
            return &*file.description;
    }
    return nullptr;
}

// Whether the file `name` in `folder` is the one `description` describes: its length and its MD5.
bool MatchesDescription(const platform::Folder& folder, const std::string& name,
                        const recovery::FileDescriptionBody& description)
{
    const platform::File file = folder.openForReading(name);
    const std::optional<platform::FileInfo> info = file.isOpen() ? file.status() : std::nullopt;
    if (!info || !info->isRegular || info->size != description.length || info->size > kLongestInfoFile)
        return false;
    const auto length = static_cast<std::size_t>(info->size);
    auto bytes = std::make_unique_for_overwrite<std::uint8_t[]>(std::max<std::size_t>(length, 1));
    if (platform::ReadFullyAt(file.descriptor(), bytes.get(), length, 0).bytes != length)
        return false;
    return recovery::Md5Of(bytes.get(), length) == description.md5;
}

// Whether the index file alone shows that there is nothing to rebuild: it describes every file of its set and
// the info file is not among them (the recovery files a division makes protect its pieces only), or is the
// one there. For nearly every join that is the answer, without reading the volumes, whose every recovery
// slice's MD5 the full read checks (on one core a tenth of a join's time with 12.5 % of recovery data) before
// the join's own check reads them again. Otherwise the full read decides, as it would have: its set and its
// descriptions are the index file's first.
bool IndexLeavesNothingToRebuild(const platform::Folder& pieces, const std::string& pieceBase, const std::string& name)
{
    const recovery::RecoveryData index = recovery::ReadIndexFile(pieces, pieceBase);
    if (!index.setId)
        return false;
    if (const recovery::FileDescriptionBody* description = Description(index, name))
        return MatchesDescription(pieces, name, *description);
    return std::all_of(index.described.begin(), index.described.end(),
                       [](const recovery::DescribedFile& file) { return file.description.has_value(); });
}

} // namespace

std::optional<InfoFileContent> RebuiltInfoFile(const platform::Folder& pieces, const platform::Folder& scratch,
                                               const std::string& pieceBase, const RecoveryLocation& recovery)
{
    NamedSet set;
    set.pieceBase = pieceBase;
    set.recovery = recovery;
    const std::string name = InfoFileName(pieceBase);
    if (recovery.beside() && IndexLeavesNothingToRebuild(pieces, pieceBase, name))
        return std::nullopt;
    {
        const recovery::RecoveryData described = ReadSetRecoveryFiles(pieces, set, recovery::kLargestSliceSize);
        const recovery::FileDescriptionBody* description = Description(described, name);
        if (!description || description->length > kLongestInfoFile || MatchesDescription(pieces, name, *description))
            return std::nullopt;
        set.pieceCount = DescribedPieceCount(described, set);
    }
    if (set.pieceCount < 1)
        return std::nullopt;
    const RecoveryState state = ReadAndAssess(pieces, set);
    if (UnusableRecovery(state) || state.assessment.shortBy() > 0)
        return std::nullopt;
    recovery::RebuildOutcome rebuilt =
        recovery::Rebuild(scratch, state.data, state.assessment, [&](const std::string& file) { return file == name; },
                          0600, platform::AvailableProcessors());
    if (rebuilt.status != recovery::RebuildOutcome::Status::Done || rebuilt.files.size() != 1)
        return std::nullopt;
    const InfoFileContent content = ReadOpenInfoFile(rebuilt.files.front().file.file().reopenForReading());
    if (content.result != InfoFileContent::Result::Read)
        return std::nullopt;
    return content;
}

} // namespace pelk
