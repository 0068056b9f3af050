#include "engine/publish/left_behind.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "engine/publish/step_record.h"
#include "engine/set/split_set_files.h"
#include "engine/write/staging_folder.h"
#include "platform/run_lock.h"

namespace pelk {
namespace {

using Move = platform::Folder::Move;

// One name of the step: the new file that goes under it and the older entry it replaced, where each is.
struct Name {
    std::string name;                           // in the destination
    std::string asideName;                      // of the older entry, in the staging folder
    bool taken = false;                         // an older entry held the name when the step began
    std::string stagedName;                     // of the new file, waiting
    const platform::Folder* stagedIn = nullptr; // where it waits; none once named, or where it was lost
    // Where the new file traded places with the older entry: the older one waits under its staged name.
    const platform::Folder* olderIn = nullptr;
};

class Settlement {
public:
    Settlement(const platform::Folder& destination, const StagingFolder& staging, const StepRecord& record)
        : m_destination(destination)
        , m_staging(staging.folder())
        , m_record(record)
        , m_writerFolders(staging.openWriterFolders())
    {
    }

    void run()
    {
        collect();
        if (newSetWhole())
            forward();
        else
            back();
        m_destination.sync();
    }

private:
    // The pieces, first piece held back to just before the last other file, which is named last.
    void collect()
    {
        std::optional<Name> first;
        for (const auto& [from, to] : m_record.pieces) {
            for (std::int64_t n = from; n <= to; ++n) {
                Name name{MakePieceName(m_record.pieceBase, n), StepRecord::AsidePieceName(n),
                          StepRecord::Holds(m_record.takenPieces, n), StepRecord::StagedPieceName(n)};
                name.stagedIn = findStaged(name.stagedName, true);
                if (traded(n, name)) {
                    name.olderIn = name.stagedIn;
                    name.stagedIn = nullptr;
                }
                if (n == 1)
                    first = std::move(name);
                else
                    m_names.push_back(std::move(name));
            }
        }
        for (std::size_t i = 0; i < m_record.others.size(); ++i) {
            if (i + 1 == m_record.others.size() && first)
                m_names.push_back(std::move(*first));
            Name name{m_record.others[i].name, StepRecord::AsideOtherName(i), m_record.others[i].taken,
                      StepRecord::StagedOtherName(i)};
            name.stagedIn = findStaged(name.stagedName, false);
            m_names.push_back(std::move(name));
        }
        if (m_record.others.empty() && first)
            m_names.push_back(std::move(*first));
    }

    const platform::Folder* findStaged(const std::string& stagedName, bool alsoWriters) const
    {
        if (m_staging.entry(stagedName))
            return &m_staging;
        if (alsoWriters) {
            for (const platform::Folder& folder : m_writerFolders) {
                if (folder.entry(stagedName))
                    return &folder;
            }
        }
        return nullptr;
    }

    // Whether piece n traded places with the older entry: its name holds another inode than the older's.
    bool traded(std::int64_t n, const Name& name) const
    {
        const auto recorded = std::lower_bound(m_record.exchanges.begin(), m_record.exchanges.end(),
                                               std::pair<std::int64_t, std::uint64_t>{n, 0});
        if (recorded == m_record.exchanges.end() || recorded->first != n || !name.stagedIn || asideThere(name))
            return false;
        const std::optional<platform::FileInfo> under = m_destination.entry(name.name);
        return under && under->inode != recorded->second;
    }

    bool asideThere(const Name& name) const { return m_staging.entry(name.asideName).has_value(); }

    // Whether what is under the name is the new file: one is, where the older entry is aside or there was
    // none.
    bool newUnderName(const Name& name) const
    {
        return m_destination.entry(name.name) && (!name.taken || asideThere(name) || name.olderIn);
    }

    bool newSetWhole() const
    {
        for (const Name& name : m_names) {
            if (!name.stagedIn && !newUnderName(name))
                return false; // an unnamed file the crash took with it
        }
        return true;
    }

    void forward()
    {
        for (std::size_t i = 0; i < m_record.removals.size(); ++i)
            m_destination.move(m_record.removals[i], m_staging, StepRecord::AsideRemovalName(i),
                               Move::WithoutReplacing);
        for (const Name& name : m_names) {
            if (!name.stagedIn)
                continue; // named already
            if (name.taken && !asideThere(name))
                m_destination.move(name.name, m_staging, name.asideName, Move::WithoutReplacing);
            name.stagedIn->move(name.stagedName, m_destination, name.name, Move::Replacing);
        }
    }

    // The new files go first, the info file's first of all, then the older set's come back, its info file
    // last.
    void back()
    {
        for (auto name = m_names.rbegin(); name != m_names.rend(); ++name) {
            if (!asideThere(*name) && !name->taken)
                m_destination.remove(name->name);
        }
        for (std::size_t i = 0; i < m_record.removals.size(); ++i)
            m_staging.move(StepRecord::AsideRemovalName(i), m_destination, m_record.removals[i], Move::Replacing);
        for (const Name& name : m_names) {
            if (asideThere(name))
                m_staging.move(name.asideName, m_destination, name.name, Move::Replacing);
            else if (name.olderIn)
                name.olderIn->move(name.stagedName, m_destination, name.name, Move::Replacing);
        }
    }

    const platform::Folder& m_destination;
    const platform::Folder& m_staging;
    const StepRecord& m_record;
    std::vector<platform::Folder> m_writerFolders;
    std::vector<Name> m_names; // in the order the step names them
};

} // namespace

void SettleLeftBehind(const platform::Folder& folder)
{
    std::vector<std::string> left;
    folder.list([&](std::string_view name) {
        if (StagingFolder::IsStagingName(name))
            left.emplace_back(name);
    });
    for (const std::string& name : left) {
        StagingFolder staging = StagingFolder::TakeOver(folder, name);
        if (!staging.isOpen())
            continue;
        if (const std::optional<StepRecord> record = ReadStepRecord(staging.folder())) {
            const platform::RunLock setLock = platform::RunLock::Acquire(folder, record->pieceBase);
            if (setLock.state() == platform::RunLock::State::Busy) {
                staging.leave(); // that set's run settles it
                continue;
            }
            Settlement(folder, staging, *record).run();
        }
        staging.remove();
    }
}

void SettleLeftBehind(const std::string& path)
{
    const platform::Folder folder = platform::Folder::Open(path);
    if (folder.isOpen())
        SettleLeftBehind(folder);
}

} // namespace pelk
