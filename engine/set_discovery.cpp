/*
 * Turns a path from the command line into a description of the set it belongs to. MakeOutSet()
 * decides by the name alone whether the path is an info file or a first piece, and prefers an info
 * file lying beside the piece. FromInfoFile() takes name and count from that file, while
 * FromFirstPiece() derives them from one folder listing. A caller has to look at problem first,
 * since the other fields may be partly filled when it is set.
 */
#include "set_discovery.h"

#include <algorithm>
#include <charconv>

#include "ascii_case.h"
#include "platform/file_system.h"
#include "platform/folder.h"
#include "split_path.h"
#include "split_set_files.h"

namespace pelk {
namespace {

constexpr std::string_view kFirstPieceSuffix = ".001";

// "a.001" gives ".", "/a.001" gives "/" and "/x/a.001" gives "/x".
std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

NamedSet FromInfoFile(const std::string& path)
{
    NamedSet set;
    const InfoFileContent info = ReadInfoFile(path);
    if (info.result == InfoFileContent::Result::NotInfoFile) {
        set.problem = MessageId::IDS_NOTINFOFILE;
        return set;
    }
    // An info file that cannot be read leaves nothing to join; the join says why (no such file, ...).
    set.infoPath = path;
    set.folder = FolderOf(path);
    set.pieceBase = SplitPath(path).name;
    set.targetName = info.sourceName;
    set.pieceCount = info.pieceCount;
    return set;
}

// The highest number n for which base.001 .. base.n all exist, and the first number missing below a higher
// one, if any: one listing of the folder instead of a look-up per piece.
NamedSet FromFirstPiece(const std::string& path, const std::string& base)
{
    NamedSet set;
    set.infoPath = path;
    set.folder = FolderOf(path);
    set.pieceBase = base;
    set.targetName = base;
    const platform::Folder folder = platform::Folder::Open(set.folder);
    std::vector<std::int32_t> numbers;
    const std::string prefix = base + ".";
    const bool listed = folder.isOpen() && folder.list([&](std::string_view name) {
        if (!name.starts_with(prefix))
            return;
        const std::string_view digits = name.substr(prefix.size());
        std::int32_t n = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        // Comparing with the name built from n lets in one spelling per number, so "base.1" does
        // not pass for "base.001" and numbers holds no duplicates.
        if (error == std::errc{} && end == digits.data() + digits.size() && n >= 1 && MakePieceName(base, n) == name)
            numbers.push_back(n);
    });
    if (!listed) {
        set.problem = MessageId::IDS_NOFILE;
        return set;
    }
    std::sort(numbers.begin(), numbers.end());
    std::int32_t count = 0;
    // Relies on the sorted order: 1, 2, 4 stops at count 2, because the third number is 4 and not
    // 3.
    while (static_cast<std::size_t>(count) < numbers.size() && numbers[static_cast<std::size_t>(count)] == count + 1)
        ++count;
    if (count == 0) {
        set.problem = MessageId::IDS_NOFILE;
        return set;
    }
    // Numbers left over lie beyond a gap; with 1, 2, 4 the piece named is number 3.
    if (static_cast<std::size_t>(count) < numbers.size()) {
        set.problem = MessageId::IDS_MISSINGPIECE;
        set.problemInsert = MakePieceName(base, count + 1);
        return set;
    }
    set.pieceCount = count;
    return set;
}

} // namespace

NamedSet MakeOutSet(const std::string& path)
{
    if (HasInfoFileExtension(path))
        return FromInfoFile(path);
    const std::string name = NameOf(path);
    // A name that is nothing but the suffix has no base and is turned away too.
    if (name.size() <= kFirstPieceSuffix.size() || !name.ends_with(kFirstPieceSuffix)) {
        NamedSet set;
        set.problem = MessageId::IDS_NOTINFOFILE;
        return set;
    }
    const std::string base = name.substr(0, name.size() - kFirstPieceSuffix.size());
    const std::string folder = FolderOf(path);
    // A bare name gets no "./" in front, so the info path is spelled the way the user spelled the
    // piece.
    const std::string beside = (folder == "." && path.find('/') == std::string::npos ? "" : folder + "/");
    if (const std::string info = beside + InfoFileName(base); platform::LookUp(info))
        return FromInfoFile(info);
    return FromFirstPiece(path, base);
}

} // namespace pelk
