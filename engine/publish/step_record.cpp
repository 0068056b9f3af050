/*
 * Turns a StepRecord into a line-based text and back. WriteStepRecord builds the whole text in
 * memory before it creates the file in the staging folder, and ReadStepRecord loads that file
 * whole and walks it with Reader in the same fixed order. The two sides share only the first and
 * last lines as constants, so a change to any other word or to the order must be made in both.
 * Text that departs from the format gives an empty result, not a partly filled record.
 */
#include "engine/publish/step_record.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "engine/write/staging_folder.h"
#include "platform/pending_file.h"

namespace pelk {
namespace {

constexpr std::string_view kFirstLine = "pelk step 1\n";
// Marks a complete record: a text cut short anywhere lacks this line at its end, and
// ReadStepRecord then returns nothing.
constexpr std::string_view kLastLine = "end\n";
// Far beyond any set's record (2^31 pieces in ranges, a few names), short of what a damaged one could claim.
constexpr std::uint64_t kLongestRecord = std::uint64_t{64} << 20;

// The length goes first, so a name may itself hold spaces or line breaks: "a b" is written as "3 a
// b" and a line end.
void PutName(std::string& out, std::string_view name)
{
    out += std::to_string(name.size());
    out += ' ';
    out += name;
    out += '\n';
}

// Ranges 1 to 5 and 8 to 8 under "pieces" give "pieces 1-5 8-8". An empty list leaves the word
// alone on its line, which Reader::ranges() takes as no ranges.
void PutRanges(std::string& out, std::string_view word, const StepRecord::Ranges& ranges)
{
    out += word;
    for (const auto& [first, last] : ranges)
        out += ' ' + std::to_string(first) + '-' + std::to_string(last);
    out += '\n';
}

// Reads what the writer above wrote, and nothing else: any other text ends the reading.
class Reader {
public:
    explicit Reader(std::string_view text) : m_text(text) {}

    // Moves on only after a full match; otherwise the text stays where it was, so callers can try
    // another word or end a loop on the first miss.
    bool word(std::string_view expected)
    {
        if (m_text.substr(0, expected.size()) != expected)
            return false;
        m_text.remove_prefix(expected.size());
        return true;
    }
    bool peek(std::string_view expected) const { return m_text.substr(0, expected.size()) == expected; }
    bool number(std::int64_t& value)
    {
        const auto [end, error] = std::from_chars(m_text.data(), m_text.data() + m_text.size(), value);
        if (error != std::errc{} || value < 0)
            return false;
        m_text.remove_prefix(static_cast<std::size_t>(end - m_text.data()));
        return true;
    }
    bool name(std::string& value)
    {
        std::int64_t size = 0;
        // The size must be less than what is left, not equal to it, because a line end has to
        // follow the name: in "3 abc" plus line end, four characters remain for a size of 3.
        if (!number(size) || !word(" ") || static_cast<std::uint64_t>(size) >= m_text.size())
            return false;
        value = std::string(m_text.substr(0, static_cast<std::size_t>(size)));
        m_text.remove_prefix(static_cast<std::size_t>(size));
        return word("\n");
    }
    bool ranges(StepRecord::Ranges& value)
    {
        while (word(" ")) {
            std::int64_t first = 0;
            std::int64_t last = 0;
            if (!number(first) || !word("-") || !number(last) || last < first)
                return false;
            value.emplace_back(first, last);
        }
        return word("\n");
    }
    bool atEnd() const { return m_text.empty(); }

private:
    std::string_view m_text;
};

} // namespace

// After a range 1-4, adding 5 stretches it to 1-5, adding 7 opens 7-7, and adding a number already
// covered by the last range changes nothing.
void StepRecord::AddTo(Ranges& ranges, std::int64_t n)
{
    if (!ranges.empty() && ranges.back().second + 1 == n)
        ranges.back().second = n;
    else if (ranges.empty() || ranges.back().second < n)
        ranges.emplace_back(n, n);
}

// Finds the first range that starts past n; only the one before it can hold n. With 1-5 and 8-9, n
// = 6 stops at 8-9, and 1-5 ends too early, so the answer is false. This needs the ranges
// ascending.
bool StepRecord::Holds(const Ranges& ranges, std::int64_t n)
{
    const auto after = std::upper_bound(ranges.begin(), ranges.end(), n,
                                        [](std::int64_t value, const auto& range) { return value < range.first; });
    return after != ranges.begin() && std::prev(after)->second >= n;
}

int WriteStepRecord(const platform::Folder& staging, const StepRecord& record, bool durable)
{
    std::string text(kFirstLine);
    PutName(text, record.pieceBase);
    PutRanges(text, "pieces", record.pieces);
    PutRanges(text, "taken", record.takenPieces);
    for (const StepRecord::Other& other : record.others) {
        text += other.taken ? "other 1 " : "other 0 ";
        PutName(text, other.name);
    }
    for (const std::string& removal : record.removals) {
        text += "removal ";
        PutName(text, removal);
    }
    for (const auto& [n, inode] : record.exchanges)
        text += "exchange " + std::to_string(n) + ' ' + std::to_string(inode) + '\n';
    text += kLastLine;
    platform::PendingFile file = platform::PendingFile::CreateNamed(staging, StagingFolder::kStepRecordName, 0600);
    if (!file.isOpen())
        return file.errorCode();
    // A short write that carries no errno becomes EIO, since 0 would tell the caller that the
    // record is complete.
    if (const platform::Moved written = file.file().writeFully(text.data(), text.size()); written.bytes != text.size())
        return written.error != 0 ? written.error : EIO;
    if (durable) {
        if (const platform::Done synced = file.file().syncData(); !synced)
            return synced.error;
    }
    file.keepHiddenName();
    // Flushing the file covers its bytes; its entry in the folder needs a flush of the folder as
    // well.
    if (durable) {
        if (const platform::Done synced = staging.sync(); !synced)
            return synced.error;
    }
    return 0;
}

std::optional<StepRecord> ReadStepRecord(const platform::Folder& staging)
{
    platform::File file = staging.openForReading(StagingFolder::kStepRecordName);
    const std::optional<platform::FileInfo> opened = file.isOpen() ? file.status() : std::nullopt;
    // The size is checked before the text is allocated, so a damaged file cannot ask for an
    // enormous buffer.
    if (!opened || !opened->isRegular || opened->size > kLongestRecord)
        return std::nullopt;
    std::string text(static_cast<std::size_t>(opened->size), '\0');
    if (file.readFully(text.data(), text.size()).bytes != text.size())
        return std::nullopt;
    Reader reader(text);
    StepRecord record;
    if (!reader.word(kFirstLine) || !reader.name(record.pieceBase) || !reader.word("pieces") ||
        !reader.ranges(record.pieces) || !reader.word("taken") || !reader.ranges(record.takenPieces))
        return std::nullopt;
    while (reader.word("other ")) {
        StepRecord::Other& other = record.others.emplace_back();
        // Only looks at the flag; the test below consumes it and refuses anything but 0 or 1.
        other.taken = reader.peek("1");
        if (!(reader.word("0 ") || reader.word("1 ")) || !reader.name(other.name))
            return std::nullopt;
    }
    while (reader.word("removal ")) {
        if (!reader.name(record.removals.emplace_back()))
            return std::nullopt;
    }
    while (reader.word("exchange ")) {
        std::int64_t n = 0;
        std::int64_t inode = 0;
        if (!reader.number(n) || !reader.word(" ") || !reader.number(inode) || !reader.word("\n"))
            return std::nullopt;
        record.exchanges.emplace_back(n, static_cast<std::uint64_t>(inode));
    }
    // Bytes after the last line spoil the record just as a missing last line does.
    if (!reader.word(kLastLine) || !reader.atEnd())
        return std::nullopt;
    return record;
}

} // namespace pelk
