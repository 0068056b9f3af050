#include "engine/recover/protected_set.h"

#include <optional>

#include "engine/recover/recovery_state.h"
#include "engine/set/split_path.h"
#include "platform/file_system.h"
#include "platform/processors.h"
#include "recovery/recovery_maker.h"

namespace pelk {
namespace {

// NAME for NAME.PLK or NAME.001, the names a division gives its info file and first piece.
std::optional<std::string> DivisionBase(const PathParts& parts)
{
    if (parts.name.empty())
        return std::nullopt;
    if (HasInfoFileExtension(parts.extension) || parts.extension == ".001")
        return parts.name;
    return std::nullopt;
}

} // namespace

NamedSet MakeOutProtectedSet(const std::string& path)
{
    NamedSet named = MakeOutSet(path);
    if (named.problem != MessageId::IDS_NOFILE && named.problem != MessageId::IDS_MISSINGPIECE)
        return named;
    const PathParts parts = SplitPath(path);
    const std::optional<std::string> base = DivisionBase(parts);
    if (!base)
        return named;
    NamedSet set;
    set.folder = parts.drive + (parts.folder.empty() ? "." : parts.folder);
    set.pieceBase = *base;
    set.targetName = *base; // until the info file the join rebuilds gives its own
    const platform::Folder folder = platform::Folder::Open(set.folder);
    if (!folder.isOpen())
        return named;
    set.pieceCount = DescribedPieceCount(folder, set);
    if (set.pieceCount < 1)
        return named;
    set.infoPath = platform::LookUp(path) ? path : parts.drive + parts.folder + recovery::IndexFileName(*base);
    return set;
}

} // namespace pelk
