/*
 * Makes out a set from a path, falling back on the recovery files when the set's own files do not
 * show it. A path ending in .par2 goes to `SetOfRecoveryFile`, which finds the piece base in the
 * descriptions; other paths go to `MakeOutSet` first, and only a missing file or piece leads on to
 * the recovery files beside it. When the fallback fails too, the caller gets the first result with
 * its original problem.
 */
#include "engine/recover/protected_set.h"

#include <algorithm>
#include <optional>

#include "engine/recover/recovery_state.h"
#include "engine/set/set_layout.h"
#include "engine/set/split_path.h"
#include "engine/set/split_set_files.h"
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

// The base name a recovery file's own volumes share: other for other.par2 and other.vol0+4.par2.
std::string RecoveryBase(const std::string& name)
{
    // The name must end in .par2, as the cut is made by length alone.
    std::string base = name.substr(0, name.size() - std::string_view(".par2").size());
    // For other.vol0+4.par2 the base is first other.vol0+4, then other. The check keeps a name
    // whole when .vol is merely part of it and does not mark a volume.
    if (const std::size_t vol = base.rfind(".vol"); vol != std::string::npos && recovery::IsRecoveryFileName(base.substr(0, vol), name))
        base.resize(vol);
    return base;
}

// The set of the pieces the recovery file at `path` describes, as MakeOutSet makes it out from its info file
// or first piece, else as the recovery files count it.
NamedSet SetOfRecoveryFile(const std::string& path)
{
    const PathParts parts = SplitPath(path);
    const std::string name = parts.nameWithExtension();
    const std::string prefix = parts.drive + parts.folder;
    const platform::Folder folder = platform::Folder::Open(prefix.empty() ? "." : prefix);
    if (!folder.isOpen() || !platform::LookUp(path))
        return MakeOutSet(path); // says what is wrong with the name
    // The file named comes first and its siblings follow sorted, so the reading order does not
    // depend on how the folder lists them.
    RecoveryLocation location{{path}, {}};
    const std::string base = RecoveryBase(name);
    std::vector<std::string> siblings;
    folder.list([&](std::string_view entry) {
        if (entry != name && recovery::IsRecoveryFileName(base, entry))
            siblings.emplace_back(entry);
    });
    std::sort(siblings.begin(), siblings.end());
    for (const std::string& sibling : siblings)
        location.files.push_back(prefix + sibling);
    NamedSet described;
    described.recovery = location;
    const recovery::RecoveryData data = ReadSetRecoveryFiles(folder, described, recovery::kLargestSliceSize);
    for (const recovery::DescribedFile& file : data.described) {
        const std::string& piece = file.description ? file.description->name : std::string();
        // The first piece's name gives the base: photos.001 yields photos. The length test rules
        // out an empty base, which below means that none was found.
        if (piece.size() > 4 && piece.ends_with(".001"))
            described.pieceBase = piece.substr(0, piece.size() - 4);
    }
    if (described.pieceBase.empty()) {
        NamedSet none;
        none.problem = MessageId::IDS_RECOVERYUNUSABLE;
        return none;
    }
    const std::string info = prefix + InfoFileName(described.pieceBase);
    // The info file is preferred where it exists; otherwise the set is made out from its first
    // piece.
    NamedSet set = MakeOutSet(platform::LookUp(info) ? info : prefix + described.pieceBase + ".001");
    if (set.problem || set.pieceCount < 1) {
        set = NamedSet{};
        set.infoPath = path;
        set.folder = prefix.empty() ? "." : prefix;
        set.pieceBase = described.pieceBase;
        set.targetName = described.pieceBase;
        // Counts upward and stops at the first gap: with .001, .002 and .004 described, the count
        // is 2.
        for (std::int32_t n = 1; std::any_of(data.described.begin(), data.described.end(), [&](const auto& file) {
                 return file.description && file.description->name == PieceName(set.pieceBase, {}, n);
             });
             ++n)
            set.pieceCount = n;
    }
    // Replaces whatever location `MakeOutSet` chose, so that the recovery files of the name given
    // are the ones used.
    set.recovery = location;
    return set;
}

} // namespace

NamedSet MakeOutProtectedSet(const std::string& path)
{
    if (path.ends_with(".par2"))
        return SetOfRecoveryFile(path);
    NamedSet named = MakeOutSet(path);
    // A set without a problem also leaves here, since an empty optional differs from both ids.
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
    // The base and folder must be set by now, because the count is taken from the descriptions
    // that match this base.
    set.pieceCount = DescribedPieceCount(folder, set);
    if (set.pieceCount < 1)
        return named;
    set.infoPath = platform::LookUp(path) ? path : parts.drive + parts.folder + recovery::IndexFileName(*base);
    return set;
}

} // namespace pelk
