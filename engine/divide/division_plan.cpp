#include "engine/divide/division_plan.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <limits>
#include <optional>

#include "engine/set/ascii_case.h"
#include "engine/checksums/checksum_file.h"
#include "engine/recover/set_recovery.h"
#include "engine/set/source_guard.h"
#include "engine/set/split_set_files.h"

namespace pelk {
namespace {

using platform::FileInfo;

// Line 1 of an info file is read back with room for this many bytes of name (and its line feed).
constexpr std::size_t kLongestSourceName = 253;

// Up to this many names one look-up each costs less than reading the whole folder.
constexpr std::int64_t kLookUpEachUpTo = 64;

DivisionRefusal Refusal(MessageId id, std::string file = {}, int error = 0)
{
    return {id, {std::move(file), error}, {}};
}

DivisionRefusal HeldByFolder(const std::string& name)
{
    return Refusal(MessageId::IDS_DIVIDEERROR, name, EISDIR);
}

DivisionRefusal NotTheSetsChecksumFile(const std::string& name)
{
    DivisionRefusal refusal = Refusal(MessageId::IDS_CHECKSUMNOTSET, name);
    refusal.insert = name;
    return refusal;
}

// The set must be joinable again: the info file's line 1 read back whole, every name it writes within the
// folder's limit.
std::optional<DivisionRefusal> CheckNames(const platform::Folder& folder, const DivisionPlanRequest& request)
{
    if (BreaksInfoFile(request.sourceName))
        return Refusal(MessageId::IDS_NAMEBREAKSINFO);
    if (request.makeBatch && (BreaksJoinBatch(request.sourceName) || BreaksJoinBatch(request.baseName)))
        return Refusal(MessageId::IDS_NAMEBREAKSBATCH);
    std::size_t longest =
        std::max(InfoFileName(request.baseName).size(), MakePieceName(request.baseName, request.pieceCount).size());
    if (request.checksum)
        longest = std::max(longest, ChecksumFileName(request.baseName, *request.checksumAlgorithm).size());
    if (request.sourceName.size() > kLongestSourceName || longest > folder.longestName())
        return Refusal(MessageId::IDS_NAMETOOLONG);
    return std::nullopt;
}

// A source is never a file of its own set, whatever the file system makes of letter case or inodes.
bool IsOwnSetName(const DivisionPlanRequest& request, std::int64_t olderCount)
{
    const std::string& name = request.sourceName;
    std::vector<std::string> setNames = {InfoFileName(request.baseName), JoinBatchName(request.baseName)};
    for (const DigestAlgorithm* algorithm : DigestAlgorithms())
        setNames.push_back(ChecksumFileName(request.baseName, *algorithm));
    for (const std::string& setName : setNames) {
        if (EqualsIgnoringAsciiCase(name, setName))
            return true;
    }
    return IsSetRecoveryFile(request.baseName, name) ||
           IsPieceNameOf(name, request.baseName, std::max(request.pieceCount, olderCount));
}

// Recovery files of the base name describe other pieces: a join would find every piece damaged.
void PlanRecoveryFiles(const platform::Folder& folder, const std::string& baseName, DivisionPlan& plan)
{
    folder.list([&](std::string_view name) {
        if (IsSetRecoveryFile(baseName, name))
            plan.removals.emplace_back(name);
    });
}

// Whether the checksum file of that name is a set's: one of its lines names a piece of the base name. One a
// user made of other files (`sha256sum r.doc > r.sha256`) is not, nor one that cannot be read.
bool IsSetChecksumFile(const platform::Folder& folder, const std::string& name, const DigestAlgorithm& algorithm,
                       const std::string& baseName, std::int64_t pieceCount)
{
    platform::File file = folder.openForReading(name);
    const std::optional<FileInfo> opened = file.isOpen() ? file.status() : std::nullopt;
    if (!opened || !opened->isRegular)
        return false;
    bool namesAPiece = false;
    ScanChecksumFile(file.descriptor(), algorithm, ChecksumFileLineLimit(pieceCount),
                     [&](const ChecksumEntry& entry) -> std::optional<ChecksumFileError> {
                         namesAPiece = IsPieceNameOf(entry.name, baseName, std::numeric_limits<std::int32_t>::max());
                         // Any fault ends the scan: the first line that names a piece settles it.
                         return namesAPiece ? std::optional<ChecksumFileError>(ChecksumFileError{}) : std::nullopt;
                     });
    return namesAPiece;
}

// The names of the pieces numbered `from` to `to` that an entry other than a folder holds.
std::vector<std::string> PiecesPresent(const platform::Folder& folder, const std::string& baseName, std::int64_t from,
                                       std::int64_t to)
{
    std::vector<std::string> present;
    const auto note = [&](const std::string& name) {
        if (const std::optional<FileInfo> entry = folder.entry(name); entry && !entry->isDirectory)
            present.push_back(name);
    };
    const auto lookUpEach = [&] {
        for (std::int64_t n = from; n <= to; ++n)
            note(MakePieceName(baseName, n));
    };
    if (to - from >= kLookUpEachUpTo) {
        const bool listed = folder.list([&](std::string_view name) {
            if (IsPieceNameOf(name, baseName, to) && !IsPieceNameOf(name, baseName, from - 1) &&
                name.substr(0, baseName.size()) == baseName)
                note(std::string(name));
        });
        if (listed)
            return present;
    }
    lookUpEach();
    return present;
}

struct OlderSet {
    std::int64_t pieceCount = 0; // as its info file gives it; 0 without one
};

OlderSet ReadOlderSet(const platform::Folder& folder, const std::string& baseName)
{
    const InfoFileContent info = ReadInfoFile(folder, InfoFileName(baseName));
    if (info.result != InfoFileContent::Result::Read)
        return {};
    return {std::max<std::int64_t>(info.pieceCount, 0)};
}

// The info, batch and checksum files: which the set replaces, which go as an older set's, which refuse it.
std::optional<DivisionRefusal> PlanSetFiles(const platform::Folder& folder, const DivisionPlanRequest& request,
                                            std::int64_t olderCount, DivisionPlan& plan)
{
    const std::string info = InfoFileName(request.baseName);
    if (const std::optional<FileInfo> entry = folder.entry(info)) {
        if (entry->isDirectory)
            return HeldByFolder(info);
        plan.infoTaken = true;
    }
    const std::string batch = JoinBatchName(request.baseName);
    if (const std::optional<FileInfo> entry = folder.entry(batch)) {
        if (entry->isDirectory && request.makeBatch)
            return HeldByFolder(batch);
        if (request.makeBatch)
            plan.batchTaken = true;
        else if (!entry->isDirectory)
            plan.removals.push_back(batch);
    }
    // Every algorithm's: the set's own checksum file of another algorithm goes as an older set's does.
    for (const DigestAlgorithm* algorithm : DigestAlgorithms()) {
        const bool written = request.checksum && algorithm == request.checksumAlgorithm;
        const std::string checksum = ChecksumFileName(request.baseName, *algorithm);
        const std::optional<FileInfo> entry = folder.entry(checksum);
        if (!entry)
            continue;
        if (entry->isDirectory && written)
            return HeldByFolder(checksum);
        const bool ours = entry->isRegular && IsSetChecksumFile(folder, checksum, *algorithm, request.baseName,
                                                                std::max(request.pieceCount, olderCount));
        if (written && entry->isRegular && !ours)
            return NotTheSetsChecksumFile(checksum);
        if (written)
            plan.checksumTaken = true;
        else if (ours)
            plan.removals.push_back(checksum);
    }
    return std::nullopt;
}

} // namespace

bool IsPieceNameOf(std::string_view name, std::string_view baseName, std::int64_t upTo)
{
    if (name.size() < baseName.size() + 4 || !EqualsIgnoringAsciiCase(name.substr(0, baseName.size()), baseName) ||
        name[baseName.size()] != '.')
        return false;
    const std::string_view digits = name.substr(baseName.size() + 1);
    std::int64_t n = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (error != std::errc{} || end != digits.data() + digits.size() || n < 1 || n > upTo)
        return false;
    return MakePieceName(baseName, n).size() == name.size(); // ".01" and ".0001" are not piece 1's ".001"
}

// The source a set's checksum file of `algorithm` names, on the one line that is no piece's; empty where
// there is no such file, or its lines name no piece.
std::optional<std::string> ChecksumFileSource(const platform::Folder& folder, const std::string& name,
                                              const DigestAlgorithm& algorithm, const std::string& baseName)
{
    platform::File file = folder.openForReading(name);
    const std::optional<FileInfo> opened = file.isOpen() ? file.status() : std::nullopt;
    if (!opened || !opened->isRegular)
        return std::nullopt;
    bool namesAPiece = false;
    std::optional<std::string> whole;
    constexpr auto kAnyCount = std::numeric_limits<std::int32_t>::max();
    ScanChecksumFile(file.descriptor(), algorithm, ChecksumFileLineLimit(kAnyCount),
                     [&](const ChecksumEntry& entry) -> std::optional<ChecksumFileError> {
                         if (IsPieceNameOf(entry.name, baseName, kAnyCount))
                             namesAPiece = true;
                         else
                             whole = entry.name;
                         return std::nullopt;
                     });
    return namesAPiece ? whole : std::nullopt;
}

std::optional<OtherFilesSet> FindOtherFilesSet(const platform::Folder& folder, const std::string& baseName,
                                               const std::string& sourceName)
{
    const std::string info = InfoFileName(baseName);
    // An info file counts only as a set's: one without a count tells nothing of whose pieces lie there.
    if (const InfoFileContent read = ReadInfoFile(folder, info);
        read.result == InfoFileContent::Result::Read && read.pieceCount > 0 && !read.sourceName.empty()) {
        if (read.sourceName == sourceName)
            return std::nullopt;
        return OtherFilesSet{info, read.sourceName};
    }
    // Without its info file a set's checksum file names its source, the first of any algorithm's there.
    for (const DigestAlgorithm* algorithm : DigestAlgorithms()) {
        const std::string sums = ChecksumFileName(baseName, *algorithm);
        if (const std::optional<std::string> whole = ChecksumFileSource(folder, sums, *algorithm, baseName))
            return *whole == sourceName ? std::nullopt : std::optional(OtherFilesSet{sums, *whole});
    }
    return std::nullopt;
}

std::vector<std::string> OlderSetRemovals(const platform::Folder& folder, const std::string& baseName,
                                          std::int64_t pieceCount, bool makeBatch, bool checksum,
                                          const DigestAlgorithm& checksumAlgorithm)
{
    const OlderSet older = ReadOlderSet(folder, baseName);
    DivisionPlan plan;
    const std::string batch = JoinBatchName(baseName);
    if (const std::optional<FileInfo> entry = folder.entry(batch); !makeBatch && entry && !entry->isDirectory)
        plan.removals.push_back(batch);
    for (const DigestAlgorithm* algorithm : DigestAlgorithms()) {
        if (checksum && algorithm == &checksumAlgorithm)
            continue; // the new set's replaces it
        const std::string sums = ChecksumFileName(baseName, *algorithm);
        if (const std::optional<FileInfo> entry = folder.entry(sums);
            entry && entry->isRegular &&
            IsSetChecksumFile(folder, sums, *algorithm, baseName, std::max(pieceCount, older.pieceCount)))
            plan.removals.push_back(sums);
    }
    PlanRecoveryFiles(folder, baseName, plan);
    if (older.pieceCount > pieceCount) {
        std::vector<std::string> above = PiecesPresent(folder, baseName, pieceCount + 1, older.pieceCount);
        plan.removals.insert(plan.removals.end(), above.begin(), above.end());
    }
    return std::move(plan.removals);
}

std::variant<DivisionPlan, DivisionRefusal> PlanDivision(const platform::Folder& folder,
                                                         const DivisionPlanRequest& request)
{
    if (std::optional<DivisionRefusal> refusal = CheckNames(folder, request))
        return std::move(*refusal);
    const OlderSet older = ReadOlderSet(folder, request.baseName);
    if (IsOwnSetName(request, older.pieceCount))
        return Refusal(MessageId::IDS_SOURCEISSETFILE);
    if (!request.replaceOtherSet) {
        if (std::optional<OtherFilesSet> other = FindOtherFilesSet(folder, request.baseName, request.sourceName)) {
            DivisionRefusal refusal = Refusal(MessageId::IDS_OTHERFILESSET, other->setFile);
            refusal.insert = other->sourceName;
            return refusal;
        }
    }

    DivisionPlan plan;
    if (SplitSetWouldOverwrite(folder, request.source, request.baseName, request.pieceCount, request.makeBatch,
                               &plan.takenPieces))
        return Refusal(MessageId::IDS_SOURCEINSET);
    for (const std::int64_t n : plan.takenPieces) {
        const std::string name = MakePieceName(request.baseName, n);
        if (const std::optional<FileInfo> entry = folder.entry(name); entry && entry->isDirectory)
            return HeldByFolder(name);
    }
    if (std::optional<DivisionRefusal> refusal = PlanSetFiles(folder, request, older.pieceCount, plan))
        return std::move(*refusal);
    PlanRecoveryFiles(folder, request.baseName, plan);
    if (older.pieceCount > request.pieceCount) {
        std::vector<std::string> above =
            PiecesPresent(folder, request.baseName, request.pieceCount + 1, older.pieceCount);
        plan.removals.insert(plan.removals.end(), above.begin(), above.end());
    }
    // What goes must not be the source either, under another name.
    for (const std::string& name : plan.removals) {
        if (IsSourceEntry(folder, request.source, name))
            return Refusal(MessageId::IDS_SOURCEINSET);
    }
    if (request.checksum &&
        IsSourceEntry(folder, request.source, ChecksumFileName(request.baseName, *request.checksumAlgorithm)))
        return Refusal(MessageId::IDS_SOURCEINSET);
    return plan;
}

} // namespace pelk
